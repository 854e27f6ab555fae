#pragma once
// Windows path rules of the installed system, the same on every platform:
// backslash separators, letter case significant, nothing normalised.

#include <optional>
#include <string>

namespace Plinsto {

// The characters before the last backslash; empty when there is none.
std::string FolderOf(const std::string& path);

// A path whose folder part is empty is taken as relative to `currentFolder`
// ("a.rep" in "C:\Prog" is "C:\Prog\a.rep"); then the texts must be identical.
// With no current folder known nothing is equal.
bool PathsEqual(const std::string& a, const std::string& b, const std::optional<std::string>& currentFolder);

}  // namespace Plinsto
