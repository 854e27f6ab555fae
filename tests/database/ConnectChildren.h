#pragma once
// Processes that each ask the factory for one database at the same moment
// (tests/database/local/FirstConnectChild.cpp), in the environment of the
// calling test.

#include <string>
#include <vector>

namespace TestSupport {

// Starts `count` processes for `database` (through `server` when not empty),
// sets them off at once and returns their exit statuses: 0 connected with
// every table there, 1 no instance, 2 tables missing, -1 did not exit.
std::vector<int> RaceConnectChildren(int count, const std::string& server, const std::string& database,
                                     const std::string& password);

}  // namespace TestSupport
