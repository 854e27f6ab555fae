#pragma once
// The desktop program's way to a database: where the local database file
// lives and how an instance is made for a connection type.

#include <string>

#include "database/IDatabase.h"

// "Verdan.fdb" in the common data folder's "Norvath" when `server` is empty,
// else the bare name "Verdan.fdb" on that server.
std::string databasePathFor(const std::string& server);

// An instance for the connection type (0 direct, 1 SOAP, 2 CORBA), or null
// for a failure or an unknown type; a direct connection creates a missing
// database unless told not to, a remote one must answer its check. The result carries no reference of the
// caller's. A failure is the caller's to show.
Vaultra::IDatabase* createDatabase(int connectionType, const char* server, unsigned port, const char* user,
                                   const char* password, bool createIfMissing = true);
