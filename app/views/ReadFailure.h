#pragma once
// What the operator is told when a report cannot read its records: which
// database failed, named as its connection was made.

#include <QString>
#include <string>

namespace Vaultra {
class IDatabase;
}

// A database as the operator is told of it, from what its instance's
// GetConnectionInfo gives: its file, its server and file, its service's URL
// (without a user:password part) or its naming service's host and port.
QString databaseName(const std::string& server, const std::string& file);

// "Не удалось прочитать данные из базы данных " and the database's name. It
// asks the instance, which may wait for another thread's transaction as a
// read does: call it where the read was made.
QString readFailureText(Vaultra::IDatabase& database);
