#include "database/remote/corba/CorbaCancel.h"

#include <omniORB4/CORBA.h>
#include <omniORB4/omniInterceptors.h>
// The ORB's own view of a request and its connection: the socket a request
// goes through is not given to its caller otherwise. In this order: each
// needs the ones before it.
#include <omniORB4/internal/giopStrand.h>

#include <omniORB4/internal/giopStream.h>

#include <omniORB4/internal/GIOP_C.h>

#include <omniORB4/tcpConnection.h>

#include "database/remote/common/CallsInFlight.h"

namespace Vaultra {
namespace Corba {

namespace {

// Both run on the thread that makes the request.

void TakeSocket(omni::GIOP_C& request)
{
    if (auto* connection = dynamic_cast<omni::tcpConnection*>(request.strand().connection))
        Remote::CallInFlight::GoesThrough(connection->handle());
}

// A connection kept from an earlier request; none yet for a new one.
CORBA::Boolean OnRequest(omni::omniInterceptors::clientSendRequest_T::info_T& info)
{
    TakeSocket(info.giop_c);
    return true;
}

// The ORB connects for a request, or again when it repeats one after a
// failure: a cancelled call gets no new connection.
CORBA::Boolean OnConnect(omni::omniInterceptors::clientOpenConnection_T::info_T& info)
{
    if (Remote::CallInFlight::Cancelled()) {
        info.reject = true;
        info.why = "the call was cancelled";
        return false;
    }
    TakeSocket(info.giop_c);
    return true;
}

}  // namespace

void LetCancelReach()
{
    omni::omniInterceptors* interceptors = omniORB::getInterceptors();
    interceptors->clientSendRequest.add(OnRequest);
    interceptors->clientOpenConnection.add(OnConnect);
}

}  // namespace Corba
}  // namespace Vaultra
