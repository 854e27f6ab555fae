#include "database/remote/corba/CorbaException.h"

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

}  // namespace Corba
}  // namespace Vaultra
