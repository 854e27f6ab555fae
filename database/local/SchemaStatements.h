#pragma once
// The statements that create each table of the local database, in the order
// they run. They are executed exactly as written (some end with a semicolon).

#include <vector>

#include "common/TableType.h"

namespace Vaultra {

const std::vector<const char*>& CreationStatements(enTableType table);

// Run after the DBVersion table has been created and committed, with the
// parameters 1 and 6: the schema version 1.6.
extern const char* const kInsertVersion;
const int kVersionMajor = 1;
const int kVersionMinor = 6;

// The order in which all base tables are created.
const std::vector<enTableType>& BaseTableOrder();

}  // namespace Vaultra
