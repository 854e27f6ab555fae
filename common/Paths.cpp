/*
 * Finds the user and common data folders from the environment, falling back to the password
 * database for the home folder, and builds paths under the maker's folder inside them. An empty
 * result means no location was found, and helpers that receive one return empty or false instead
 * of producing a root path.
 */
#include "common/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace Common {

const char* const kMakerFolder = "Norvath";

namespace {

const size_t kMaxDirectoryLength = 259;

std::string Environment(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "";
}

std::string HomeFolder()
{
    std::string home = Environment("HOME");
    if (!home.empty())
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit; 16384 bytes is used then.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // Only a successful lookup that found an entry with a home directory counts; anything else
    // yields an empty string.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "";
}

}  // namespace

std::string DirectoryOf(const char* path)
{
    if (!path)
        return "";
    std::string text = path;
    // A backslash anywhere wins over slashes: "a/b\c/d" is cut at the backslash, giving "a/b".
    size_t cut = text.rfind('\\');
    if (cut == std::string::npos)
        cut = text.rfind('/');
    if (cut == std::string::npos)
        return "";
    return text.substr(0, std::min(cut, kMaxDirectoryLength));
}

std::string FolderToOpen(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string GetAppDataFolder()
{
    std::string xdg = Environment("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory specification requires.
    if (!xdg.empty() && xdg[0] == '/')
        return xdg;
    std::string home = HomeFolder();
    if (home.empty() || home[0] != '/')
        return "";
    return home + "/.local/share";
}

std::string GetCommonDataFolder()
{
    std::string common = Environment("NORVATH_COMMON_DATA");
    return common.empty() ? GetAppDataFolder() : common;
}

std::string MakerFilePath(const std::string& folder, const char* fileName)
{
    if (folder.empty())
        return "";
    return folder + "/" + kMakerFolder + "/" + (fileName ? fileName : "");
}

std::string GetPortsFolder()
{
    return MakerFilePath(GetAppDataFolder(), "ports");
}

bool MakeOwnFolders(const std::string& path)
{
    if (path.empty())
        return false;
    // Searching from index 1 skips the leading slash of an absolute path. Each prefix up to a
    // slash is created in turn, and the last pass, with npos, takes the whole path: "/a/b" tries
    // "/a" and then "/a/b".
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        // Empty prefixes and prefixes ending in '/' (from doubled or trailing slashes) are
        // skipped. EEXIST is not an error, and an existing folder keeps its mode.
        if (!prefix.empty() && prefix.back() != '/' && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat info {};
    // EEXIST is also reported for an existing non-folder, so only this check confirms a folder.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace Common
