#pragma once
// Put ahead of the generated serializers by the build (see CMakeLists.txt):
// every object they create goes through New, which counts the records against
// the reply's budget, and the list readers count their items (see
// CountListItems.cmake). A reply with more than allowed is refused as the
// first one too many is read, long before a whole oversized list sits in
// memory.

#include <new>
#include <type_traits>

#include "database/remote/soap/SoapItemBudget.h"

class vw__Device;
class vw__GPSData;
class vw__SysData;
class vw__DieselData;
class vw__BitTag;
class vw__ByteTag;
class vw__IntTag;
class vw__FloatTag;

namespace Vaultra {
namespace Soap {

template <class T>
struct IsListItem
    : std::integral_constant<bool, std::is_same<T, vw__Device>::value || std::is_same<T, vw__GPSData>::value ||
                                       std::is_same<T, vw__SysData>::value || std::is_same<T, vw__DieselData>::value ||
                                       std::is_same<T, vw__BitTag>::value || std::is_same<T, vw__ByteTag>::value ||
                                       std::is_same<T, vw__IntTag>::value || std::is_same<T, vw__FloatTag>::value> {
};

// Null, as for a failed allocation, once the budget is spent.
template <class T>
T* New(struct soap* context)
{
    if (IsListItem<T>::value && !SpendRecord(context))
        return nullptr;
    return new (std::nothrow) T;
}

}  // namespace Soap
}  // namespace Vaultra

#define SOAP_NEW(soap, type) ::Vaultra::Soap::New<type>(soap)
