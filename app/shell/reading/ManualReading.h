#pragma once
// A manual read: prepares the process's archiver and reads the objects while
// the operator watches the reading dialog.

#include <vector>

#include "common/CommonData.h"

class QWidget;

// Returns once the dialog has closed; false, reading nothing, when the archiver
// cannot be had.
bool readObjectsManually(QWidget* parent, const std::vector<CommonData::Device>& objects);
