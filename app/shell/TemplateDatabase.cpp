// Build step: creates the empty template database "Archiver.fdb" beside the
// program through the database library, so its schema is the library's own,
// readable by everyone.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "app/core/SettingsKeys.h"
#include "common/InterfacePtr.h"
#include "database/DatabaseFactory.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <template database file>\n", argv[0]);
        return 2;
    }
    ::unlink(argv[1]);
    Common::InterfacePtr<Vaultra::IDatabase> database = Vaultra::DatabaseFactory::CreateLocalInstance(
        "", argv[1], Settings::DefaultUser, Settings::DefaultPassword, true);
    if (!database) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    database->Disconnect();
    // Every user's first start copies it, so anyone may read it; the engine
    // makes its files for the owner and the group only.
    if (::chmod(argv[1], 0644) != 0) {
        std::fprintf(stderr, "cannot make %s readable for everyone\n", argv[1]);
        return 1;
    }
    return 0;
}
