#pragma once
// The map and shift settings as the settings dialog exchanges them with the
// settings store. Defaults are those of a missing key.

#include <QTime>

#include "app/core/SettingsKeys.h"

struct MapSettings {
    int greenTrackSpeed = Settings::DefaultGreenTrackSpeed;  // km/h
    int yellowTrackSpeed = Settings::DefaultYellowTrackSpeed;
    int stopTime = Settings::DefaultStopTime;  // minutes

    bool operator==(const MapSettings& other) const
    {
        return greenTrackSpeed == other.greenTrackSpeed && yellowTrackSpeed == other.yellowTrackSpeed &&
               stopTime == other.stopTime;
    }
    bool operator!=(const MapSettings& other) const { return !(*this == other); }
};

struct ShiftSettings {
    bool shiftWork = Settings::DefaultShiftWork;
    QTime shiftBegin{Settings::DefaultShiftBeginHour, Settings::DefaultShiftBeginMinute};
    int hourCount = Settings::DefaultShiftHourCount;  // hours per shift

    bool operator==(const ShiftSettings& other) const
    {
        return shiftWork == other.shiftWork && shiftBegin == other.shiftBegin && hourCount == other.hourCount;
    }
    bool operator!=(const ShiftSettings& other) const { return !(*this == other); }
};
