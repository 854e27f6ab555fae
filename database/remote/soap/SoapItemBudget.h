#pragma once
// How many list items, and how many records, the reply being read may still
// bring, and the attributes of its elements. The budget hangs on the context's `user` pointer while the client
// reads a reply; a context without one (the test service) counts nothing.
// Items and records are counted apart: an item given by reference makes no
// record, and a record given once may stand for many items, or for none.

#include <cstddef>

#include "database/remote/soap/AttributeScan.h"
#include "database/remote/soap/ReplyStart.h"

struct soap;

namespace Vaultra {
namespace Soap {

struct ItemBudget {
    explicit ItemBudget(std::size_t limit) : itemsLeft(limit), recordsLeft(limit) {}
    std::size_t itemsLeft;
    std::size_t recordsLeft;
    // Where the body of the reply being read begins, and its scan.
    ReplyStart start;
    AttributeScan attributes;
    bool exceeded = false;
};

// Takes one list item from the context's budget; false, the budget marked
// exceeded and the context's error set, when none is left.
bool SpendListItem(struct soap* context);
// The same for one record object made.
bool SpendRecord(struct soap* context);
// Puts the reply's bounds on a context: the hooks below, on every reply it
// reads while a budget hangs on it.
void WatchReplies(struct soap* context);
// The runtime's hook on the text of the reply as it arrives: refuses an
// element with more attributes than any of the service's messages has, and a
// reply of which the runtime keeps more than SoapLimits.h allows. Only the
// body is scanned, each byte once and uncompressed, from where the runtime
// hands it over.
int ScanReplyText(struct soap* context, const char* text, std::size_t length);

}  // namespace Soap
}  // namespace Vaultra
