#include "database/remote/corba/CorbaException.h"

#include <omniORB4/minorCode.h>

namespace Vaultra {
namespace Corba {

std::string ExceptionText(const CORBA::Exception& error)
{
    std::string text = error._name();
    if (const auto* system = CORBA::SystemException::_downcast(&error)) {
        const char* minor = system->NP_minorString();
        text += minor ? std::string(" (") + minor + ")" : " (minor " + std::to_string(system->minor()) + ")";
    }
    return text;
}

bool LostOnTheWay(const CORBA::Exception& error)
{
    return CORBA::TRANSIENT::_downcast(&error) || CORBA::COMM_FAILURE::_downcast(&error) ||
           CORBA::OBJECT_NOT_EXIST::_downcast(&error);
}

namespace {

// Raised by this side's ORB on its own: a reference it cannot use, a message
// it cannot write or read, a limit of its own, an ORB that was shut down.
bool RaisedHere(const CORBA::SystemException& error)
{
    if (const auto* order = CORBA::BAD_INV_ORDER::_downcast(&error))
        return order->minor() == omni::BAD_INV_ORDER_ORBHasShutdown;
    return CORBA::INV_OBJREF::_downcast(&error) || CORBA::MARSHAL::_downcast(&error) ||
           CORBA::IMP_LIMIT::_downcast(&error) || CORBA::NO_MEMORY::_downcast(&error);
}

}  // namespace

bool AnsweredByService(const CORBA::Exception& error)
{
    if (CORBA::UserException::_downcast(&error))
        return true;
    const auto* system = CORBA::SystemException::_downcast(&error);
    if (!system)
        return false;
    switch (system->completed()) {
    case CORBA::COMPLETED_YES:
        return true;
    case CORBA::COMPLETED_NO:
        return !LostOnTheWay(error) && !CORBA::TIMEOUT::_downcast(&error) && !CORBA::NO_RESPONSE::_downcast(&error) &&
               !RaisedHere(*system);
    default:
        return false;
    }
}

}  // namespace Corba
}  // namespace Vaultra
