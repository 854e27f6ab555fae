#pragma once
// The statements that create each table of the local database, in the order
// they run. They are executed exactly as written (some end with a semicolon).

#include <memory>
#include <string>
#include <vector>

#include "common/TableType.h"
#include "database/firebird/Attachment.h"

namespace Vaultra {

const std::vector<const char*>& CreationStatements(enTableType table);

// The schema version this code writes: 1.6.
const int kVersionMajor = 1;
const int kVersionMinor = 6;

// Writes the current version into the one row of DBVersion, adding the row
// when the table has none, in a transaction of its own. Throws on failure.
void WriteCurrentVersion(const std::shared_ptr<Fb::Attachment>& database);

// The generator that `statement` creates or sets, as the system tables name
// it (upper case); empty for a statement of any other kind.
std::string GeneratorOf(const char* statement);

// The order in which all base tables are created.
const std::vector<enTableType>& BaseTableOrder();

}  // namespace Vaultra
