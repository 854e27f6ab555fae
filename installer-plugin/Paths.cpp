#include "installer-plugin/Paths.h"

namespace Plinsto {

namespace {

std::string Completed(const std::string& path, const std::string& currentFolder)
{
    // Only a path with an empty folder part ("a.rep", also "\a.rep") is
    // completed; "reports\a.rep" stays as it is. A folder's own trailing
    // backslash is kept, so "a.rep" in "C:\" becomes "C:\\a.rep".
    return FolderOf(path).empty() ? currentFolder + "\\" + path : path;
}

}  // namespace

std::string FolderOf(const std::string& path)
{
    std::string::size_type last = path.rfind('\\');
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

bool PathsEqual(const std::string& a, const std::string& b, const std::optional<std::string>& currentFolder)
{
    if (!currentFolder)
        return false;
    return Completed(a, *currentFolder) == Completed(b, *currentFolder);
}

}  // namespace Plinsto
