// One process of a two-process race for a new database: waits for a byte on
// standard input, so that both start at once, asks the factory for the
// database (creating it), and looks at what it finds in it.
// Exit status: 0 connected and every table there, 1 no instance, 2 connected
// to a database with tables missing.
// Arguments: server (may be empty), database, password.

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <exception>
#include <string>

#include "common/InterfacePtr.h"
#include "common/TableType.h"
#include "database/DatabaseFactory.h"
#include "tests/database/DatabaseTestSupport.h"

namespace {

int Run(const char* server, const char* path, const char* password)
{
    Common::InterfacePtr<Vaultra::IDatabase> database =
        Vaultra::DatabaseFactory::CreateLocalInstance(server, path, "SYSDBA", password, true);
    if (!database)
        return 1;
    // A connection of its own beside the instance, as another user of the
    // database would look at it.
    int status = 0;
    TestSupport::DirectConnection direct(path, server, password);
    for (int table = tabDevice; table <= tabDBVersion; ++table) {
        std::string name = TableName(table);
        for (char& letter : name)
            letter = char(std::toupper(static_cast<unsigned char>(letter)));
        if (!direct.TableExists(name)) {
            std::fprintf(stderr, "table %s missing\n", TableName(table));
            status = 2;
        }
    }
    database->Disconnect();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <server> <database> <password>\n", argv[0]);
        return 64;
    }
    char go = 0;
    if (::read(0, &go, 1) != 1)
        return 65;
    try {
        return Run(argv[1], argv[2], argv[3]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 3;
    }
}
