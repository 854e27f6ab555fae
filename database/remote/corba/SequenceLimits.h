#pragma once
// Put ahead of the generated stubs by the build (see CMakeLists.txt): a list
// of records is read through these in place of the ORB's own reader, which
// checks the claimed length only against one byte an item and the whole
// message limit, and then makes room for that many records at once. A reply
// whose fragments are still to come could so claim millions of records in a
// hundred bytes and hold the memory until the call times out. Here a length
// is refused before anything is allocated when it is beyond the item limit or
// beyond what the message could hold at the smallest encoding of the record,
// and room is made as the records arrive, not for the whole claim.

#include "Vaultra.hh"
#include "database/remote/common/ItemLimit.h"

namespace Vaultra {
namespace Corba {

// The fewest bytes a record takes on the wire, alignment left out: a short 2,
// a long or float 4, a char or boolean 1, an empty wide string or an empty
// sequence 4 (its length).
using Wire = _CORBA_ULong;
constexpr Wire kSmallestDateTime = 7 * 2;

// One overload a record, chosen by a null pointer of its type.
constexpr Wire SmallestEncoding(const CORBACommonData::DateTimeInterval*)
{
    return 2 * kSmallestDateTime;
}
constexpr Wire SmallestEncoding(const CORBACommonData::Device*)
{
    return 4 + 3 * 4 + 4;
}
constexpr Wire SmallestEncoding(const CORBACommonData::GPSData*)
{
    return kSmallestDateTime + 4 + 4 + 2 * 4 + 4 + 4;
}
constexpr Wire SmallestEncoding(const CORBACommonData::SysData*)
{
    return kSmallestDateTime + 1 + 1 + 4 + 4;
}
constexpr Wire SmallestEncoding(const CORBACommonData::DieselData*)
{
    return kSmallestDateTime + 2 + 3 * 4 + 4 + 4;
}
constexpr Wire SmallestEncoding(const CORBACommonData::BitTag*)
{
    return kSmallestDateTime + 4 + 1;
}
constexpr Wire SmallestEncoding(const CORBACommonData::ByteTag*)
{
    return kSmallestDateTime + 4 + 1;
}
constexpr Wire SmallestEncoding(const CORBACommonData::IntTag*)
{
    return kSmallestDateTime + 4 + 4;
}
constexpr Wire SmallestEncoding(const CORBACommonData::FloatTag*)
{
    return kSmallestDateTime + 4 + 4;
}

// The room made before any record of a list has arrived, in records.
constexpr Wire kFirstRoom = 1024;

template <class T>
void ReadList(_CORBA_Unbounded_Sequence<T>& list, cdrStream& stream)
{
    _CORBA_ULong length;
    length <<= stream;
    if (length > Remote::kMaxItemsPerList ||
        !stream.checkInputOverrun(SmallestEncoding(static_cast<const T*>(nullptr)), length))
        _CORBA_marshal_sequence_range_check_error(stream);
    // The room doubles as the records fill it: the length halved some times
    // over, then halved once less, and so on up to the whole length. Each step
    // is at least twice the last, which is what the sequence grows to by
    // itself, so no step makes more room than asked for, and the last is
    // exactly the length.
    unsigned shift = 0;
    while ((length >> shift) > kFirstRoom)
        ++shift;
    list.length(0);
    _CORBA_ULong read = 0;
    for (;;) {
        const _CORBA_ULong room = length >> shift;
        list.length(room);
        for (; read < room; ++read)
            list[read] <<= stream;
        if (shift == 0)
            break;
        --shift;
    }
}

}  // namespace Corba
}  // namespace Vaultra

#define VAULTRA_READ_LIST_THROUGH_LIMITS(T)                                  \
    template <>                                                              \
    inline void _CORBA_Unbounded_Sequence<T>::operator<<=(cdrStream& stream) \
    {                                                                        \
        ::Vaultra::Corba::ReadList(*this, stream);                           \
    }

VAULTRA_READ_LIST_THROUGH_LIMITS(CORBACommonData::DateTimeInterval)
VAULTRA_READ_LIST_THROUGH_LIMITS(CORBACommonData::Device)
VAULTRA_READ_LIST_THROUGH_LIMITS(CORBACommonData::GPSData)
VAULTRA_READ_LIST_THROUGH_LIMITS(CORBACommonData::SysData)
VAULTRA_READ_LIST_THROUGH_LIMITS(CORBACommonData::DieselData)
VAULTRA_READ_LIST_THROUGH_LIMITS(CORBACommonData::BitTag)
VAULTRA_READ_LIST_THROUGH_LIMITS(CORBACommonData::ByteTag)
VAULTRA_READ_LIST_THROUGH_LIMITS(CORBACommonData::IntTag)
VAULTRA_READ_LIST_THROUGH_LIMITS(CORBACommonData::FloatTag)

#undef VAULTRA_READ_LIST_THROUGH_LIMITS
