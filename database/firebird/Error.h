#pragma once
// Failures of the Firebird client library as one exception type carrying
// Firebird's own message. The back-end catches it at the edge of every
// operation and turns it into a false result and a trace record.

#include <ibase.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Vaultra {
namespace Fb {

class Error : public std::runtime_error {
public:
    // `code` is Firebird's error code (0 for failures found by this layer).
    explicit Error(const std::string& message, ISC_STATUS code = 0) : std::runtime_error(message), code_(code) {}
    // `codes`: every error code of Firebird's status, the first one first.
    Error(const std::string& message, std::vector<ISC_STATUS> codes)
        : std::runtime_error(message), code_(codes.empty() ? 0 : codes.front()), codes_(std::move(codes))
    {
    }

    ISC_STATUS Code() const { return code_; }
    // Whether Firebird gave `code` anywhere in its status, as it gives the
    // particular failure after its general kind.
    bool Reports(ISC_STATUS code) const;

private:
    ISC_STATUS code_;
    std::vector<ISC_STATUS> codes_;
};

// Throws Error with Firebird's message when `status` reports a failure.
void Check(const ISC_STATUS* status);

}  // namespace Fb
}  // namespace Vaultra
