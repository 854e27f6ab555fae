#include "database/remote/soap/SoapItemBudget.h"

#include "database/remote/soap/SoapLimits.h"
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

// Whether a piece of the reply comes before its body. The runtime hands the
// hook the first piece it receives whole, HTTP header and all, the start of
// the body compressed if the reply is; once it has read the header (its
// status is 0 until then), it hands that start of the body over again, on
// its own and as text. A reply without a header begins with its XML.
bool BeforeBody(const struct soap* context, ItemBudget& budget, const char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length && budget.start == ReplyStart::Unknown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Blanks and a byte order mark, as the runtime passes them over.
        if (c <= ' ' || c == 0xEF || c == 0xBB || c == 0xBF)
            continue;
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        budget.start = letter ? ReplyStart::HttpHeader : ReplyStart::Xml;
    }
    return budget.start == ReplyStart::HttpHeader && context->status == 0;
}

// Looked at as each piece of the reply arrives, so that what the runtime
// keeps grows by about one piece at most beyond the bounds. The attribute
// names bound the parser's time whatever the scan of the text makes of
// them.
bool KeptWithinBounds(const struct soap* context)
{
    if (context->lablen > kMaxLookAsideBytes)
        return false;
    std::size_t names = 0;
    for (const struct soap_attribute* name = context->attributes; name; name = name->next) {
        if (++names > kMaxAttributeNames)
            return false;
    }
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
    if (!budget || BeforeBody(context, *budget, text, length) ||
        (budget->attributes.Feed(text, length) && KeptWithinBounds(context)))
        return SOAP_OK;
    budget->exceeded = true;
    return SOAP_OCCURS;
}

}  // namespace Soap
}  // namespace Vaultra
