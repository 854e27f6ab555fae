#pragma once
// The stored database connection: read and written by the settings dialog,
// read by the connection step and handed to the archiver by the readers.
// Opens the settings store afresh on every call, so it is safe on any thread.

#include <string>

#include "archiver/IArchiver.h"

struct ConnectionSettings {
    int connectionType = 0;
    std::string server;  // Windows-1251
    unsigned port = 10000;
    std::string user;
    std::string password;
};

// Missing keys read as their defaults.
ConnectionSettings readConnectionSettings();
void writeConnectionSettings(const ConnectionSettings& settings);

// The archiver's record from the stored settings: the database path follows
// the stored server (see databasePathFor).
void loadDatabaseSettings(DatabaseSettings& settings);
