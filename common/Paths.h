#pragma once
// Folders the libraries and the desktop program keep their files in.

#include <string>

namespace Common {

// The maker's folder name inside a data folder.
extern const char* const kMakerFolder;  // "Norvath"

// The part of `path` before its last backslash, else before its last slash;
// empty when it has neither. At most 259 characters.
std::string DirectoryOf(const char* path);

// The folder holding `path`, as open() takes it: "." for a bare name, "/" for
// a file at the root.
std::string FolderToOpen(const std::string& path);

// The user data folder: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share; empty when no home folder can be found.
std::string GetAppDataFolder();

// The common data folder: $NORVATH_COMMON_DATA when set, else the user data
// folder.
std::string GetCommonDataFolder();

// `<folder>/Norvath/<fileName>`, or empty when `folder` is empty, so that no
// file is ever placed at the filesystem root.
std::string MakerFilePath(const std::string& folder, const char* fileName);

// The folder of serial port links, `<user data>/Norvath/ports`: a link named
// like a port there names the terminal device behind it. Empty when there is no
// user data folder.
std::string GetPortsFolder();

// Makes the missing folders of `path`, each readable by the user
// alone (the user data folder and what the system keeps in it are his own);
// folders that exist are left as they are. True when `path` is a folder then.
bool MakeOwnFolders(const std::string& path);

}  // namespace Common
