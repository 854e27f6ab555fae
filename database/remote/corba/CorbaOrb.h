#pragma once
// The process's one ORB, shared by every CORBA instance.

#include <omniORB4/CORBA.h>

namespace Vaultra {
namespace Corba {

// Whether the ORB runs now (between its start and its destruction).
bool OrbRunning();

}  // namespace Corba
}  // namespace Vaultra
