#pragma once
// Small helpers of the plug-in's tests.

#include <fstream>
#include <string>
#include <vector>

namespace PlinstoTests {

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A list file as a hand-written one: no indentation, no line breaks, so any
// rewrite by the plug-in shows in its bytes.
inline std::string CompactList(const std::vector<std::string>& paths)
{
    std::string bytes;
    for (const std::string& path : paths)
        bytes += "<Report><File>" + path + "</File></Report>";
    return bytes;
}

}  // namespace PlinstoTests
