#include "app/shell/connection/DatabaseConnection.h"

#include <QApplication>

#include "app/shell/ShellDialogs.h"
#include "app/shell/core/DesktopHelpers.h"
#include "common/InterfacePtr.h"
#include "database/DatabaseFactory.h"

namespace {

const char* const DatabaseFileName = "Verdan.fdb";

void showNotYet(const char* what)
{
    shellDialogs().critical(QApplication::activeWindow(), QStringLiteral("Ошибка"),
                            QStringLiteral("Подключение через %1 пока недоступно").arg(QLatin1String(what)));
}

}  // namespace

std::string databasePathFor(const std::string& server)
{
    if (!server.empty())
        return DatabaseFileName;
    return commonAppDataPath() + "/Norvath/" + DatabaseFileName;
}

Vaultra::IDatabase* createDatabase(int connectionType, const char* server, unsigned port, const char* user,
                                   const char* password)
{
    (void)port;
    Common::InterfacePtr<Vaultra::IDatabase> database;
    switch (connectionType) {
    case 0:
        database = Vaultra::DatabaseFactory::CreateLocalInstance(server, databasePathFor(server).c_str(), user,
                                                                 password, true);
        break;
    case 1:
        showNotYet("SOAP");
        break;
    case 2:
        showNotYet("CORBA");
        break;
    default:
        break;
    }
    // The holder's reference is dropped on return, so the instance goes back
    // as the factory left it (the library keeps every instance it made).
    return database.Get();
}
