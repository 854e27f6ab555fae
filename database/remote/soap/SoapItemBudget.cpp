#include "database/remote/soap/SoapItemBudget.h"

#include "stdsoap2.h"

namespace Vaultra {
namespace Soap {

bool SpendItem(struct soap* context)
{
    auto* budget = context ? static_cast<ItemBudget*>(context->user) : nullptr;
    if (!budget)
        return true;
    if (budget->left == 0) {
        budget->exceeded = true;
        return false;
    }
    --budget->left;
    return true;
}

}  // namespace Soap
}  // namespace Vaultra
