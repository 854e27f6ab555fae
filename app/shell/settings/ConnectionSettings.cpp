#include "app/shell/settings/ConnectionSettings.h"

#include <QSettings>

#include "app/core/SettingsKeys.h"
#include "app/shell/connection/DatabaseConnection.h"
#include "app/shell/settings/PasswordStore.h"
#include "app/views/NarrowText.h"

namespace {

std::string narrowValue(const QSettings& settings, const char* key, const char* fallback)
{
    return toNarrow(settings.value(key, QString::fromUtf8(fallback)).toString());
}

}  // namespace

ConnectionSettings readConnectionSettings()
{
    QSettings settings(Settings::Organization, Settings::Application);
    ConnectionSettings result;
    result.connectionType = settings.value(Settings::ConnectionTypeKey, Settings::DefaultConnectionType).toInt();
    result.server = narrowValue(settings, Settings::ServerKey, "");
    result.port = static_cast<unsigned>(settings.value(Settings::PortKey, Settings::DefaultPort).toInt());
    result.user = narrowValue(settings, Settings::UserKey, Settings::DefaultUser);
    result.password = readPassword(Settings::PasswordKey, Settings::DefaultPassword);
    return result;
}

void writeConnectionSettings(const ConnectionSettings& values)
{
    QSettings settings(Settings::Organization, Settings::Application);
    settings.setValue(Settings::ConnectionTypeKey, values.connectionType);
    settings.setValue(Settings::ServerKey, fromNarrow(values.server));
    settings.setValue(Settings::PortKey, values.port);
    settings.setValue(Settings::UserKey, fromNarrow(values.user));
    settings.sync();
    writePassword(Settings::PasswordKey, values.password);
}

void loadDatabaseSettings(DatabaseSettings& settings)
{
    const ConnectionSettings stored = readConnectionSettings();
    settings.server = stored.server;
    settings.database = databasePathFor(stored.server);
    settings.user = stored.user;
    settings.password = stored.password;
    settings.port = static_cast<int>(stored.port);
    settings.connectionType = stored.connectionType;
}
