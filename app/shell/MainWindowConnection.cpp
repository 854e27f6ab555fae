// The main window's database connection: connecting from the stored
// settings, the connect action, and the two shared failure boxes.

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QMdiArea>

#include "app/shell/MainWindow.h"
#include "app/shell/ShellDialogs.h"
#include "app/shell/connection/DatabaseConnection.h"
#include "app/shell/connection/LocalDatabaseFile.h"
#include "app/shell/core/DesktopHelpers.h"
#include "app/shell/settings/ConnectionSettings.h"
#include "common/Paths.h"

namespace {

std::string makerFolder(const std::string& dataFolder)
{
    return dataFolder.empty() ? std::string() : dataFolder + "/" + Common::kMakerFolder;
}

}  // namespace

bool MainWindow::connectDatabase()
{
    try {
        prepareLocalDatabase(makerFolder(userAppDataPath()), makerFolder(commonAppDataPath()),
                             QFile::encodeName(programFolder_ + QStringLiteral("/Archiver.fdb")).toStdString());
        const ConnectionSettings settings = readConnectionSettings();
        database = createDatabase(settings.connectionType, settings.server.c_str(), settings.port,
                                  settings.user.c_str(), settings.password.c_str());
        if (database)
            return true;
    } catch (...) {
        database = nullptr;
    }
    showDatabaseError();
    return false;
}

void MainWindow::databaseConnectDisconnect()
{
    if (database) {
        closeChildWindows();
        database = nullptr;
        showConnected(false);
    } else {
        // The action toggled itself when triggered; it follows the result.
        showConnected(connectDatabase());
    }
    fillObjectTree();
}

void MainWindow::showConnected(bool connected)
{
    databaseConnectAction->setIcon(QIcon(connected ? QStringLiteral(":/Resources/database_connect.png")
                                                   : QStringLiteral(":/Resources/database.png")));
    databaseConnectAction->setChecked(connected);
    databaseConnectAction->setText(connected ? QStringLiteral("Отключиться от базы данных")
                                             : QStringLiteral("Подключиться к базе данных"));
}

void MainWindow::closeChildWindows()
{
    mdiArea->closeAllSubWindows();
}

void MainWindow::showDatabaseError()
{
    shellDialogs().critical(this, QStringLiteral("Ошибка"), QStringLiteral("Не возможно подключиться к базе данных"));
}

void MainWindow::showArchiverError()
{
    shellDialogs().critical(this, QStringLiteral("Ошибка"),
                            QStringLiteral("Не возможно подключиться к службе архивирования"));
}
