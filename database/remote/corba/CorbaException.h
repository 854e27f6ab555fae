#pragma once
// The text of a CORBA exception as the trace log shows it, and what it tells
// of the request that raised it.

#include <string>

#include <omniORB4/CORBA.h>

namespace Vaultra {
namespace Corba {

// The exception's name, and for a system exception the ORB's text of its
// minor code: "TRANSIENT (TRANSIENT_ConnectFailed)".
std::string ExceptionText(const CORBA::Exception& error);

// Whether the request failed on its way to the service or back (TRANSIENT,
// COMM_FAILURE, OBJECT_NOT_EXIST): the service may have moved, and the
// reference with it.
bool LostOnTheWay(const CORBA::Exception& error);

// Whether the service itself answered the request with the exception, having
// carried the request out (completed YES) or refused it (completed NO), or
// with a user exception. Not so for an exception of the way there and back,
// a time-out, one that this side's ORB raises without asking the service,
// nor for completed MAYBE: the request's outcome is not known then.
bool AnsweredByService(const CORBA::Exception& error);

}  // namespace Corba
}  // namespace Vaultra
