#include "database/remote/soap/SoapItemBudget.h"

#include "stdsoap2.h"

namespace Vaultra {
namespace Soap {

namespace {

ItemBudget* BudgetOf(struct soap* context)
{
    return context ? static_cast<ItemBudget*>(context->user) : nullptr;
}

bool Spend(struct soap* context, std::size_t ItemBudget::*left)
{
    ItemBudget* budget = BudgetOf(context);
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

int ScanReplyText(struct soap* context, const char* text, std::size_t length)
{
    ItemBudget* budget = BudgetOf(context);
    if (!budget || budget->attributes.Feed(text, length))
        return SOAP_OK;
    budget->exceeded = true;
    return SOAP_OCCURS;
}

}  // namespace Soap
}  // namespace Vaultra
