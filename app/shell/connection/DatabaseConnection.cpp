#include "app/shell/connection/DatabaseConnection.h"

#include "app/core/ProgramFiles.h"
#include "app/shell/TerminationSignals.h"
#include "app/shell/core/DesktopHelpers.h"
#include "common/InterfacePtr.h"
#include "database/DatabaseFactory.h"

std::string databasePathFor(const std::string& server)
{
    if (!server.empty())
        return DatabaseFileName;
    return commonAppDataPath() + "/Norvath/" + DatabaseFileName;
}

Vaultra::IDatabase* createDatabase(int connectionType, const char* server, unsigned port, const char* user,
                                   const char* password, bool createIfMissing)
{
    Common::InterfacePtr<Vaultra::IDatabase> database;
    switch (connectionType) {
    case 0:
        database = Vaultra::DatabaseFactory::CreateLocalInstance(server, databasePathFor(server).c_str(), user,
                                                                 password, createIfMissing);
        break;
    case 1:
        database = Vaultra::DatabaseFactory::CreateSOAPInstance(server);
        break;
    case 2:
        database = Vaultra::DatabaseFactory::CreateCORBAInstance(server, port);
        break;
    default:
        break;
    }
    // At once, not on the next tick of the watch: a signal in between would
    // find the database library's handlers.
    TerminationSignals::takeBack();
    // The remote factories have checked the service; this check's answer is
    // not needed, only its trace.
    if (database && connectionType != 0)
        database->CheckConnection("", "", "", "");
    // The holder's reference is dropped on return, so the instance goes back
    // as the factory left it (the library keeps every instance it made).
    return database.Get();
}
