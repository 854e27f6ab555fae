#pragma once
// Why the library's last operation failed, for a caller that tells its user:
// an operation answers a failure with false or null only, and its reason goes
// to the trace log. While a FailureReason lives, the reason of each failure
// the library traces on the calling thread (the Firebird error, the SOAP
// transport's or service's error, the CORBA exception) is kept in it too, the
// last one winning.

#include <string>

#include "database/VaultraApi.h"

namespace Vaultra {

class VAULTRA_API FailureReason {
public:
    // An inner FailureReason replaces the outer one until it goes.
    FailureReason();
    ~FailureReason();
    FailureReason(const FailureReason&) = delete;
    FailureReason& operator=(const FailureReason&) = delete;

    // The last reason kept, as the client layer gave it (English, with file
    // names as the file system has them); empty when nothing failed with one.
    const std::string& Text() const { return text_; }

    // Keeps `reason` in the calling thread's FailureReason, if there is one.
    static void Keep(const std::string& reason);

private:
    FailureReason* outer_;
    std::string text_;
};

}  // namespace Vaultra
