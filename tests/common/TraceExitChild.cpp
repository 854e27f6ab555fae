// Uses one library, named by its trace log, and exits normally: what the
// library's trace log holds then is what its static objects left behind.

#include <cstdio>
#include <cstring>
#include <string>

#include "archiver/IArchiver.h"
#include "common/InterfacePtr.h"
#include "database/DatabaseFactory.h"
#include "devices/LowLevelTagFactory.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s Vaultra|LowLevelTag|Archiver <folder>\n", argv[0]);
        return 2;
    }
    const std::string library = argv[1];
    if (library == "Vaultra") {
        // A database that is not there: the instance opens the log and fails.
        std::string missing = std::string(argv[2]) + "/missing.fdb";
        return Vaultra::DatabaseFactory::CreateLocalInstance("", missing.c_str(), "SYSDBA", "x", false) ? 1 : 0;
    }
    if (library == "LowLevelTag") {
        Common::InterfacePtr<Linkora::ILowLevelTag> tag(Linkora::LowLevelTagFactory::CreateInstance(nullptr));
        return tag ? 0 : 1;
    }
    if (library == "Archiver")
        return ArchiverService::ArchiverFactory::CreateInstance() ? 0 : 1;
    return 2;
}
