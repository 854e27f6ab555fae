#pragma once
// The desktop program's local database file "Verdan.fdb": on a first start it
// is copied from the user's own copy or from the template beside the program.

#include <string>

// When `commonFolder` holds no "Verdan.fdb", copies the user folder's
// "Verdan.fdb", else `templatePath`, there. Creates the missing folders of
// `commonFolder`, for the user alone. Never overwrites, and a copy either lands whole or not at all.
// Failures are silent: the connection step then creates an empty database.
// Empty folders are skipped, so nothing lands at the filesystem root.
void prepareLocalDatabase(const std::string& userFolder, const std::string& commonFolder,
                          const std::string& templatePath);

// Whether another process's engine has the database file open: the embedded
// engine holds its files locked exclusively (flock), and a second one is
// refused. A probe only, taken after a refusal: it holds nothing.
bool openedByAnotherEngine(const std::string& databasePath);

// Whether another process holds the folder of the database file: copies of
// the program take turns at attaching to and creating the databases of one
// folder, and wait only so long for it. A probe only, as above.
bool folderHeldByAnother(const std::string& databasePath);
