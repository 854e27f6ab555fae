#include "app/views/ReadFailure.h"

#include <QFile>
#include <string>

#include "common/Credentials.h"
#include "database/IDatabase.h"

QString databaseName(const std::string& server, const std::string& file)
{
    // Passwords never reach a message.
    std::string name = Common::WithoutCredentials(server);
    // A file on a server as Firebird names it: "server:file".
    if (!file.empty())
        name = name.empty() ? file : name + ":" + file;
    return QFile::decodeName(name.c_str());
}

QString readFailureText(Vaultra::IDatabase& database)
{
    std::string server, file, user;
    database.GetConnectionInfo(server, file, user);
    return QStringLiteral("Не удалось прочитать данные из базы данных ") + databaseName(server, file);
}
