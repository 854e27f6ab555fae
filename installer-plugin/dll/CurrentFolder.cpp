#include "installer-plugin/dll/CurrentFolder.h"

#include <windows.h>

namespace Plinsto {

std::optional<std::string> CurrentFolder()
{
    char folder[MAX_PATH];
    // Too small a buffer makes the call return the size it needs instead.
    DWORD length = GetCurrentDirectoryA(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH)
        return std::nullopt;
    return std::string(folder, length);
}

}  // namespace Plinsto
