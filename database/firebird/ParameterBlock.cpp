#include "database/firebird/ParameterBlock.h"

#include "database/firebird/Error.h"

namespace Vaultra {
namespace Fb {

void ParameterBlock::AddString(char tag, const std::string& value)
{
    if (value.size() > 255)
        throw Error("parameter block value longer than 255 bytes");
    bytes_ += tag;
    bytes_ += char(value.size());
    bytes_ += value;
}

void ParameterBlock::AddInt(char tag, int32_t value)
{
    bytes_ += tag;
    bytes_ += char(4);
    // Little-endian, as Firebird reads integers in parameter blocks.
    for (int shift = 0; shift < 32; shift += 8)
        bytes_ += char((uint32_t(value) >> shift) & 0xFF);
}

}  // namespace Fb
}  // namespace Vaultra
