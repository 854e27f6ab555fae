#pragma once
// The dialog that shows and edits one object's parameters for the add and
// edit steps of the main window. OK keeps it open, with a message, while the
// serial number is missing or what was entered cannot be stored, so nothing
// typed is lost.

#include <QDialog>
#include <functional>
#include <vector>

#include "common/CommonData.h"

class ObjectSettingsWidget;

class ObjectSettingsForm : public QDialog {
    Q_OBJECT
public:
    // Stores what OK confirms; false, with the reason for the operator, when
    // it cannot.
    using Store = std::function<bool(const CommonData::Device& device, QString& failure)>;

    explicit ObjectSettingsForm(QWidget* parent = nullptr);

    // Appends the groups' names to the group choice; give them before
    // setDevice, which chooses the record's group among them.
    void setGroupList(const std::vector<CommonData::DeviceGroup>& groups);
    void setDevice(const CommonData::Device& device);
    // Fills every field of `device` from the dialog.
    void device(CommonData::Device& device) const;
    // An existing object keeps its serial number.
    void setSerialReadOnly(bool readOnly);
    void setStore(Store store);

public slots:
    void accept() override;

private:
    ObjectSettingsWidget* page_;
    // The record shown, which OK hands on with the dialog's fields.
    CommonData::Device record_;
    Store store_;
};
