// The settings dialog of the main window: filled from the settings store,
// written back page by page, a changed connection connecting again.

#include "app/shell/MainWindow.h"
#include "app/shell/ShellDialogs.h"
#include "app/shell/connection/CurrentDatabase.h"
#include "app/shell/settings/ConnectionSettings.h"
#include "app/shell/settings/SettingsForm.h"
#include "app/shell/settings/StoredViewSettings.h"
#include "app/shell/windows/ChildWindows.h"

namespace {

// The dialog neither shows nor hands back the database file.
DatabaseSettings storedConnection()
{
    DatabaseSettings settings;
    loadDatabaseSettings(settings);
    settings.database.clear();
    return settings;
}

void storeConnection(const DatabaseSettings& settings)
{
    ConnectionSettings stored;
    stored.connectionType = settings.connectionType;
    stored.server = settings.server;
    stored.port = static_cast<unsigned>(settings.port);
    stored.user = settings.user;
    stored.password = settings.password;
    writeConnectionSettings(stored);
}

}  // namespace

void MainWindow::showSettings()
{
    SettingsForm form(this);
    form.setMapSettings(readMapSettings());
    form.setDatabaseSettings(storedConnection());
    form.setEnterpriseSettings(readShiftSettings());
    if (shellDialogs().exec(form) != QDialog::Accepted)
        return;

    const bool databaseChanged = form.databaseSettingsChanged();
    const bool mapChanged = form.mapSettingsChanged();
    const bool shiftChanged = form.enterpriseSettingsChanged();
    if (mapChanged)
        writeMapSettings(form.mapSettings());
    if (databaseChanged) {
        storeConnection(form.databaseSettings());
        windows_->closeAll();
        // The connection the settings name now replaces the open one.
        if (!connection_->open())
            showConnectionFailure();
    }
    if (shiftChanged)
        writeShiftSettings(form.enterpriseSettings());
    if (databaseChanged || mapChanged || shiftChanged)
        emit settingsChanged();
}
