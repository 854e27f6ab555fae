#pragma once
// Lets a cancel (CallsInFlight.h) reach the requests of this process's ORB:
// the connection a request goes through belongs to the call under way on its
// thread. Set on each new ORB, before its first request.

namespace Vaultra {
namespace Corba {

void LetCancelReach();

}  // namespace Corba
}  // namespace Vaultra
