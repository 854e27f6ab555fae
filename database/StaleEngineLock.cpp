#include "database/StaleEngineLock.h"

#include "database/firebird/LockFolder.h"
#include "database/firebird/StaleLocks.h"

namespace Vaultra {

bool FindStaleEngineLock(std::string& lockFile)
{
    lockFile = Fb::FindStaleLock(Fb::EngineLockFolder()).file;
    return !lockFile.empty();
}

}  // namespace Vaultra
