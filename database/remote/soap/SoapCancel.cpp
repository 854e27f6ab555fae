#include "database/remote/soap/SoapCancel.h"

#include <sys/socket.h>

#include <mutex>

#include "database/remote/common/CallsInFlight.h"
#include "stdsoap2.h"

namespace Vaultra {
namespace Soap {

namespace {

// The runtime's own connect and close, the same for every context.
SOAP_SOCKET (*runtimeOpen)(struct soap*, const char*, const char*, int) = nullptr;
int (*runtimeClose)(struct soap*, SOAP_SOCKET) = nullptr;

// The connect (and for https the handshake) is the runtime's: a cancel that
// comes meanwhile shuts the socket as soon as it is connected.
SOAP_SOCKET Open(struct soap* context, const char* endpoint, const char* host, int port)
{
    const SOAP_SOCKET socket = runtimeOpen(context, endpoint, host, port);
    if (soap_valid_socket(socket))
        Remote::CallInFlight::GoesThrough(socket);
    return socket;
}

int Close(struct soap* context, SOAP_SOCKET socket)
{
    Remote::CallInFlight::Closing(socket);
    return runtimeClose(context, socket);
}

}  // namespace

void LetCancelReach(struct soap* context)
{
    static std::once_flag taken;
    std::call_once(taken, [context] {
        runtimeOpen = context->fopen;
        runtimeClose = context->fclosesocket;
    });
    context->fopen = Open;
    context->fclosesocket = Close;
    // A write to the socket that a cancel shut fails instead of raising
    // SIGPIPE; TLS writes are covered by the call's SigpipeHeld.
    context->socket_flags = MSG_NOSIGNAL;
}

}  // namespace Soap
}  // namespace Vaultra
