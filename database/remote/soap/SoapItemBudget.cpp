#include "database/remote/soap/SoapItemBudget.h"

#include "stdsoap2.h"

namespace Vaultra {
namespace Soap {

namespace {

bool Spend(struct soap* context, std::size_t ItemBudget::*left)
{
    auto* budget = context ? static_cast<ItemBudget*>(context->user) : nullptr;
    if (!budget)
        return true;
    if (budget->*left == 0) {
        budget->exceeded = true;
        context->error = SOAP_OCCURS;
        return false;
    }
    --(budget->*left);
    return true;
}

}  // namespace

bool SpendListItem(struct soap* context)
{
    return Spend(context, &ItemBudget::itemsLeft);
}

bool SpendRecord(struct soap* context)
{
    return Spend(context, &ItemBudget::recordsLeft);
}

}  // namespace Soap
}  // namespace Vaultra
