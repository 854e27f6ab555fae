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
// without asking the service again: this check does (a CORBA instance looks
// a silent service up again, it may have moved). The instance is shared with
// the rest of the process, the archiver too, so one that does not answer is
// left as it is for them.
Common::InterfacePtr<Vaultra::IDatabase> answering(Vaultra::IDatabase* created)
{
    Common::InterfacePtr<Vaultra::IDatabase> database = created;
    if (database && database->CheckConnection("", "", "", ""))
        return database;
    return nullptr;
}

}  // namespace

Vaultra::IDatabase* createDatabase(int connectionType, const char* server, unsigned port, const char* user,
                                   const char* password, bool createIfMissing)
{
    Vaultra::IDatabase* created = fromFactory(connectionType, server, port, user, password, createIfMissing);
    Common::InterfacePtr<Vaultra::IDatabase> database;
    if (connectionType == 0)
        database = created;
    else
        database = answering(created);
    // At once, not on the next tick of the watch: a signal in between would
    // find the database library's handlers.
    TerminationSignals::takeBack();
    // The holder's reference is dropped on return, so the instance goes back
    // as the factory left it (the library keeps every instance it made).
    return database.Get();
}
