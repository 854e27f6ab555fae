#pragma once
// How many list items the reply being read may still bring. The budget hangs
// on the context's `user` pointer while the client reads a reply; a context
// without one (the test service) counts nothing.

#include <cstddef>

struct soap;

namespace Vaultra {
namespace Soap {

struct ItemBudget {
    std::size_t left = 0;
    bool exceeded = false;
};

// Takes one item from the context's budget; false, and the budget marked
// exceeded, when none is left.
bool SpendItem(struct soap* context);

}  // namespace Soap
}  // namespace Vaultra
