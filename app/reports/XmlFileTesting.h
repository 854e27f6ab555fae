#pragma once
// For tests only: a function that every save of this process calls at the
// steps where another writer of the same file could overtake it, so that a
// test can look at the file there or meddle with it as another program would.
// The program never sets it.

#include <chrono>
#include <string>

namespace ReportXml {
namespace Testing {

enum class SaveStep {
    // The target is still what the save looked at first (the file it
    // replaces, or nothing); the save's own file goes there next.
    Checked,
    // The save's own file is in place; the one it replaced goes next.
    Placed,
};

using SaveStepHook = void (*)(SaveStep step, const std::string& target);

// Null (the default) calls nothing.
void SetSaveStepHook(SaveStepHook hook);

// How long a save waits for its turn on the file before it fails.
const std::chrono::milliseconds kDefaultTurnWait{2000};
void SetTurnWait(std::chrono::milliseconds wait);

}  // namespace Testing
}  // namespace ReportXml
