#pragma once
// The exported creation functions of the database library.

#include "database/IDatabase.h"
#include "database/VaultraApi.h"

namespace Vaultra {

class VAULTRA_API DatabaseFactory {
public:
    DatabaseFactory() = delete;

    // The connected local instance for (server, database, user), shared by
    // every caller of the process: an empty server opens the database file
    // with the embedded engine. The names are compared exactly. A registered
    // instance is handed out only for the password it connected with. The
    // result carries no reference of the caller's; null when the connection
    // fails or the password differs.
    static IDatabase* CreateLocalInstance(const char* server, const char* database, const char* user,
                                          const char* password, bool createIfMissing);

    // The instance for the web service at `url` (compared byte by byte),
    // shared by every caller of the process, after the service answered one
    // call. The result carries no reference of the caller's; null when the
    // service cannot be reached or answers with a fault.
    static IDatabase* CreateSOAPInstance(const char* url);

    // The instance for the remote database service whose naming service
    // listens on host and port (an empty host is "localhost"), shared by every
    // caller of the process, after the service answered one call. The result
    // carries no reference of the caller's; null when the service cannot be
    // found or reached, or the address is not a valid one.
    static IDatabase* CreateCORBAInstance(const char* host, unsigned int port);
};

}  // namespace Vaultra
