#include "database/DatabaseBackend.h"

#include <string>

#include "common/Paths.h"
#include "database/FailureReason.h"

namespace Vaultra {

DatabaseBackend::DatabaseBackend(const char* name)
{
    SetOwner(this);
    // No log is kept when there is no user data folder, rather than one at the
    // filesystem root.
    std::string path = Common::MakerFilePath(Common::GetAppDataFolder(), "Vaultra.log");
    Open("Vaultra", 1, 10, path.empty() ? nullptr : path.c_str());
    SetEnabled(true);
    SetName(name);
}

void DatabaseBackend::TraceReason(int level, const std::exception& error)
{
    Common::Tracing::Trace(this, level, "Причина: %s", error.what());
    // A reason traced only to follow what went on is no failure's.
    if (level >= Common::Tracing::TraceWarning)
        FailureReason::Keep(error.what());
}

}  // namespace Vaultra
