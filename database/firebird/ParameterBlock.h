#pragma once
// The tagged byte blocks through which Firebird takes the parameters of an
// attachment (DPB) and of a transaction (TPB). Names, passwords and paths go in
// here as data, never into statement text.

#include <cstdint>
#include <string>

namespace Vaultra {
namespace Fb {

class ParameterBlock {
public:
    // `version` is the block's first byte (isc_dpb_version1, isc_tpb_version3).
    explicit ParameterBlock(char version) : bytes_(1, version) {}

    // A string of at most 255 bytes; a longer one throws Error.
    void AddString(char tag, const std::string& value);
    void AddInt(char tag, int32_t value);
    // A tag without a value (TPB options).
    void AddFlag(char tag) { bytes_ += tag; }

    const char* Data() const { return bytes_.data(); }
    short Size() const { return short(bytes_.size()); }

private:
    std::string bytes_;
};

}  // namespace Fb
}  // namespace Vaultra
