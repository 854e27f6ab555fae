#pragma once
// The folders of the settings tests: the settings store, the user and common
// data folders (trace logs, ports folder, local database) live in one temp
// folder for the whole program, set before Qt starts.

#include <string>

#include "tests/support/TempFolder.h"

namespace SettingsTests {

TestSupport::TempFolder& home();

inline std::string configFolder()
{
    return home().Path() + "/config";
}
inline std::string dataFolder()
{
    return home().Path() + "/data";
}
inline std::string commonFolder()
{
    return home().Path() + "/common";
}

// Empties the settings store and removes its file.
void forgetSettings();

// The files under `folder` whose bytes hold `text`.
std::string filesHolding(const std::string& folder, const std::string& text);

}  // namespace SettingsTests
