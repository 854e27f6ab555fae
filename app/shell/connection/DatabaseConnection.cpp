#include "app/shell/connection/DatabaseConnection.h"

#include <functional>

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

namespace {

Vaultra::IDatabase* fromFactory(int connectionType, const char* server, unsigned port, const char* user,
                                const char* password, bool createIfMissing)
{
    switch (connectionType) {
    case 0:
        return Vaultra::DatabaseFactory::CreateLocalInstance(server, databasePathFor(server).c_str(), user, password,
                                                             createIfMissing);
    case 1:
        return Vaultra::DatabaseFactory::CreateSOAPInstance(server);
    case 2:
        return Vaultra::DatabaseFactory::CreateCORBAInstance(server, port);
    default:
        return nullptr;
    }
}

// The remote factories hand out the instance they registered for the address
// without asking the service again. One whose service no longer answers (it
// has gone, or moved) is let go, which takes it out of the registry, and the
// service is looked up once more.
Common::InterfacePtr<Vaultra::IDatabase> answering(const std::function<Vaultra::IDatabase*()>& create)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        Common::InterfacePtr<Vaultra::IDatabase> database = create();
        if (!database)
            return nullptr;
        if (database->CheckConnection("", "", "", ""))
            return database;
        database->Disconnect();
    }
    return nullptr;
}

}  // namespace

Vaultra::IDatabase* createDatabase(int connectionType, const char* server, unsigned port, const char* user,
                                   const char* password, bool createIfMissing)
{
    auto create = [&] { return fromFactory(connectionType, server, port, user, password, createIfMissing); };
    Common::InterfacePtr<Vaultra::IDatabase> database;
    if (connectionType == 0)
        database = create();
    else
        database = answering(create);
    // At once, not on the next tick of the watch: a signal in between would
    // find the database library's handlers.
    TerminationSignals::takeBack();
    // The holder's reference is dropped on return, so the instance goes back
    // as the factory left it (the library keeps every instance it made).
    return database.Get();
}
