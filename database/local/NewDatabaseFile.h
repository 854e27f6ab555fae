#pragma once
// A new embedded database is made under a name of its own beside its file,
// and takes the file's name only once it is whole, with every table: a
// creation killed at any point leaves either nothing under that name or the
// whole database, never a file that no later start can open or create again.
// Both steps run under the folder's lock (FolderLock), so no other process
// makes the same database meanwhile.

#include <string>

namespace Vaultra {

// The name the database `path` is made under.
std::string CreationName(const std::string& path);

// Moves the whole new database `made` to `path`. Never over anything but a
// file that a creation killed before its first page left there
// (Fb::UnwrittenFile), and only over the very file judged so. False, with
// errno, when it cannot go there.
bool PutInPlace(const std::string& made, const std::string& path);

}  // namespace Vaultra
