#pragma once
// A manual read: prepares the process's archiver and reads the objects while
// the operator watches the reading dialog.

#include <vector>

#include "archiver/IArchiver.h"
#include "common/CommonData.h"

class QWidget;

// Reads into the database that `settings` name (those of the open
// connection). Returns once the dialog has closed; false, reading nothing,
// when the archiver cannot be had.
bool readObjectsManually(QWidget* parent, const DatabaseSettings& settings,
                         const std::vector<CommonData::Device>& objects);
