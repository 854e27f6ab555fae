#pragma once
// The settings page of the map's track colours and stop time.

#include <QWidget>

class QSpinBox;

class MapSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit MapSettingsWidget(QWidget* parent = nullptr);

    int greenTrackSpeed() const;
    void setGreenTrackSpeed(int speed);
    int yellowTrackSpeed() const;
    void setYellowTrackSpeed(int speed);
    int stopTime() const;
    void setStopTime(int minutes);

private:
    QSpinBox* greenSpeed_;
    QSpinBox* yellowSpeed_;
    QSpinBox* stopTime_;
};
