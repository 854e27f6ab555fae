#pragma once
// The statements that create each table of the local database, in the order
// they run. They are executed exactly as written (some end with a semicolon).

#include <string>
#include <vector>

#include "common/TableType.h"
#include "database/firebird/Statement.h"

namespace Vaultra {

const std::vector<const char*>& CreationStatements(enTableType table);

// The schema version this code writes: 1.6.
const int kVersionMajor = 1;
const int kVersionMinor = 6;
extern const char* const kInsertVersion;  // "insert into DBVersion values(?,?)"
extern const char* const kUpdateVersion;

// Prepares `sql`, binds the current version to its two parameters, executes.
void ExecuteWithCurrentVersion(Fb::Statement& statement, const char* sql);

// The generator that `statement` creates or sets, as the system tables name
// it (upper case); empty for a statement of any other kind.
std::string GeneratorOf(const char* statement);

// The order in which all base tables are created.
const std::vector<enTableType>& BaseTableOrder();

}  // namespace Vaultra
