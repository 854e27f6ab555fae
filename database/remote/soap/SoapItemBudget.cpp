#include "database/remote/soap/SoapItemBudget.h"

#include <atomic>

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

// The runtime's own parser of the HTTP header, the same for every context;
// WatchReplies puts ReadHttpHeader in its place.
std::atomic<int (*)(struct soap*)> runtimeHeaderParser{nullptr};

// Each reply the runtime begins to read is looked at afresh.
int BeginReply(struct soap* context)
{
    if (ItemBudget* budget = BudgetOf(context)) {
        budget->start = ReplyStart();
        budget->attributes = AttributeScan(kMaxAttributesPerElement, !(context->mode & SOAP_C_UTFSTRING));
    }
    return SOAP_OK;
}

// The body begins where the runtime's header parser stops, whatever pieces
// the header came in.
int ReadHttpHeader(struct soap* context)
{
    ItemBudget* budget = BudgetOf(context);
    if (budget)
        budget->start.HeaderBegins();
    const int result = runtimeHeaderParser.load()(context);
    if (budget)
        budget->start.HeaderRead(result == SOAP_OK, (context->imode & (SOAP_ENC_MIME | SOAP_ENC_DIME)) != 0);
    return result;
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

void WatchReplies(struct soap* context)
{
    if (context->fparse != ReadHttpHeader) {
        runtimeHeaderParser.store(context->fparse);
        context->fparse = ReadHttpHeader;
    }
    context->fprepareinitrecv = BeginReply;
    context->fpreparerecv = ScanReplyText;
}

int ScanReplyText(struct soap* context, const char* text, std::size_t length)
{
    ItemBudget* budget = BudgetOf(context);
    if (!budget)
        return SOAP_OK;
    const ReplyStart::Piece piece = budget->start.Take(*context, text, length);
    switch (piece.kind) {
    case ReplyStart::Piece::Kind::Skip:
        return SOAP_OK;
    case ReplyStart::Piece::Kind::Body:
        if (budget->attributes.Feed(text + piece.offset, length - piece.offset) && KeptWithinBounds(context))
            return SOAP_OK;
        break;
    case ReplyStart::Piece::Kind::Refuse:
        break;
    }
    budget->exceeded = true;
    return SOAP_OCCURS;
}

}  // namespace Soap
}  // namespace Vaultra
