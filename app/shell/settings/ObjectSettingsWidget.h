#pragma once
// The page of one object's parameters: serial number, name, note, card code,
// serial port and speed, clearing after reading and group; it lists the
// machine's serial ports and tests the link to the logger.

#include <QWidget>
#include <vector>

#include "common/CommonData.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class ObjectSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit ObjectSettingsWidget(QWidget* parent = nullptr);

    // Appends the groups' names, in order, to the group choice.
    void setGroupList(const std::vector<CommonData::DeviceGroup>& groups);
    // The group is chosen among those already listed. A port, speed or group
    // the page does not offer is added to its choice, so that the record
    // comes back unchanged when nothing is edited.
    void setDevice(const CommonData::Device& device);
    // Every field of the record from the page; texts that are no number give 0.
    void device(CommonData::Device& device) const;
    // Why the serial number cannot be taken (none, or not a number an object
    // can have); empty when it can.
    QString serialProblem() const;
    void setSerialReadOnly(bool readOnly);

public slots:
    // Asks the logger at the serial number, on the chosen port and speed,
    // whether it answers.
    void testConnection();
    // The ports present now; the first one becomes the choice.
    void refreshPortList();

private:
    QLineEdit* serial_;
    QLineEdit* name_;
    QLineEdit* notes_;
    QLineEdit* cardCode_;
    QComboBox* port_;
    QComboBox* speed_;
    QCheckBox* clearAfterRead_;
    QComboBox* group_;
};
