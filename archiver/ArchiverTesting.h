#pragma once
// For the archiver's own tests only, so that each test gets a new archiver
// (settings, database connection and trace log of its own) instead of the one
// the process made for the first test. The program never calls it.

#include "archiver/ArchiverApi.h"

namespace ArchiverService {

// Lets go of the process's archiver: the next ArchiverFactory::CreateInstance
// makes a new one. A holder of the old one through Common::InterfacePtr keeps
// it alive until it lets go; a plain pointer from CreateInstance must not be
// used afterwards.
ARCHIVER_API void ForgetProcessArchiver();

}  // namespace ArchiverService
