#pragma once
// A database file that a creation killed before the engine wrote its first
// page left behind (see database/firebird/UnwrittenFile.h): no database yet,
// so a connect that may create its database makes it anew in its place.

#include <string>

#include "database/VaultraApi.h"

namespace Vaultra {

// Whether `path` is such a file; false when it cannot be read.
VAULTRA_API bool IsUnwrittenDatabaseFile(const std::string& path);

// Why no local database can be opened or made at `path`, for the operator
// (UTF-8), ending in ": " before the name of what is meant, which goes to
// `named`: no folder that others cannot change can be had for the link the
// engine needs to the path (`named` then lists the folders tried, with the
// reason for each); what stands there is no file (a folder, a FIFO, a
// socket, a device node, a link to nothing); or a file that is neither a
// database nor unwritten, which is never replaced. Empty when nothing of the
// kind is seen there.
VAULTRA_API std::string LocalDatabaseRefusal(const std::string& path, std::string& named);

}  // namespace Vaultra
