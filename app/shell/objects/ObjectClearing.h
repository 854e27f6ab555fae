#pragma once
// Erasing an object's stored records: its diesel records engine by engine,
// its GPS, system and tag records, and its read position, which goes back to
// the start of the logger's journal.

#include "database/IDatabase.h"

// All of it in one transaction, or nothing. True only when the commit
// succeeded and the reset position is then found stored. False when a step
// fails, a record may be left over or the commit is not confirmed: everything
// is kept then, unless a commit went through whose reply was lost, which
// leaves the object cleared.
bool clearObjectRecords(Vaultra::IDatabase& database, int serial);
