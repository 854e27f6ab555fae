#include "database/firebird/Utf8FileNames.h"

namespace Vaultra {
namespace Fb {

Utf8FileNames::Utf8FileNames()
{
    const locale_t current = ::duplocale(::uselocale(locale_t(0)));
    if (current == locale_t(0))
        return;
    utf8_ = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", current);
    if (utf8_ == locale_t(0)) {
        ::freelocale(current);
        return;
    }
    previous_ = ::uselocale(utf8_);
}

Utf8FileNames::~Utf8FileNames()
{
    if (utf8_ == locale_t(0))
        return;
    ::uselocale(previous_);
    ::freelocale(utf8_);
}

}  // namespace Fb
}  // namespace Vaultra
