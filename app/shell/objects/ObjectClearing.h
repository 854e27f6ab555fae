#pragma once
// Erasing an object's stored records: its diesel records engine by engine,
// its GPS, system and tag records, and its read position, which goes back to
// the start of the logger's journal.

#include "database/IDatabase.h"

// All of it in one transaction, or nothing: false, everything kept, when any
// step fails or a diesel record is left over.
bool clearObjectRecords(Vaultra::IDatabase& database, int serial);
