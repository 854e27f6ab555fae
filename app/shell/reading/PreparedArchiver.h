#pragma once
// The process's archiver as both readers use it: frames read in pieces and
// the database settings given.

#include "archiver/IArchiver.h"
#include "common/InterfacePtr.h"

// Null when the archiver cannot be had.
Common::InterfacePtr<ArchiverService::IArchiver> preparedArchiver(const DatabaseSettings& settings);
