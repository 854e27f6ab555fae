#pragma once
// The text of a CORBA exception as the trace log shows it.

#include <string>

#include <omniORB4/CORBA.h>

namespace Vaultra {
namespace Corba {

// The exception's name, and for a system exception the ORB's text of its
// minor code: "TRANSIENT (TRANSIENT_ConnectFailed)".
std::string ExceptionText(const CORBA::Exception& error);

}  // namespace Corba
}  // namespace Vaultra
