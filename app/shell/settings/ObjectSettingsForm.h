#pragma once
// The dialog that shows and edits one object's parameters for the add and
// edit steps of the main window.

#include <QDialog>
#include <vector>

#include "common/CommonData.h"

class ObjectSettingsWidget;

class ObjectSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit ObjectSettingsForm(QWidget* parent = nullptr);

    // Appends the groups' names to the group choice; give them before
    // setDevice, which chooses the record's group among them.
    void setGroupList(const std::vector<CommonData::DeviceGroup>& groups);
    void setDevice(const CommonData::Device& device);
    // Fills every field of `device` from the dialog.
    void device(CommonData::Device& device) const;
    // An existing object keeps its serial number.
    void setSerialReadOnly(bool readOnly);

private:
    ObjectSettingsWidget* page_;
};
