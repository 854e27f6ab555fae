#pragma once
// The four edits behind the installer's functions. None reports an outcome:
// files that cannot be read are taken as empty or skipped, and a file that
// cannot be written stays as it was. A file is written only when it changes.

#include <optional>
#include <string>

namespace Plinsto {

// Appends `reportPath` to the list unless the list holds an equal path
// (`PathsEqual` in `currentFolder`); a missing or damaged list starts empty.
void AddReport(const std::string& listPath, const std::string& reportPath,
               const std::optional<std::string>& currentFolder);
// Removes the first entry equal to `reportPath`; later equal ones stay.
void RemoveReport(const std::string& listPath, const std::string& reportPath,
                  const std::optional<std::string>& currentFolder);
// Sets, or clears, the map file of the first listed map report. Listed
// reports that cannot be read are skipped.
void SetMapFile(const std::string& listPath, const std::string& mapPath);
void ClearMapFile(const std::string& listPath);

}  // namespace Plinsto
