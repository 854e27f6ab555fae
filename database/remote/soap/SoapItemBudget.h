#pragma once
// How many list items, and how many records, the reply being read may still
// bring. The budget hangs on the context's `user` pointer while the client
// reads a reply; a context without one (the test service) counts nothing.
// Items and records are counted apart: an item given by reference makes no
// record, and a record given once may stand for many items, or for none.

#include <cstddef>

struct soap;

namespace Vaultra {
namespace Soap {

struct ItemBudget {
    explicit ItemBudget(std::size_t limit) : itemsLeft(limit), recordsLeft(limit) {}
    std::size_t itemsLeft;
    std::size_t recordsLeft;
    bool exceeded = false;
};

// Takes one list item from the context's budget; false, the budget marked
// exceeded and the context's error set, when none is left.
bool SpendListItem(struct soap* context);
// The same for one record object made.
bool SpendRecord(struct soap* context);

}  // namespace Soap
}  // namespace Vaultra
