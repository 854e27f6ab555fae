#pragma once
// The process's one ORB, shared by every CORBA instance.

#include <omniORB4/CORBA.h>

namespace Vaultra {
namespace Corba {

// Whether the ORB runs now (between its start and its destruction).
bool OrbRunning();

// For tests, which begin each case with no instance and no ORB: gives back the
// reference the registry holds on each instance, so that an instance goes
// with its last holder, and the ORB with the last instance.
void ReleaseRegisteredInstances();

}  // namespace Corba
}  // namespace Vaultra
