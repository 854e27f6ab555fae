/*
 * Moves the map and shift records to and from the QSettings store of the program's organization
 * and application, and each function opens its own QSettings. The shift begin and hour count are
 * read through readShiftBegin and readShiftHourCount from ViewSettings.h.
 */
#include "app/shell/settings/StoredViewSettings.h"

#include <QSettings>

#include "app/views/ViewSettings.h"

MapSettings readMapSettings()
{
    QSettings settings(Settings::Organization, Settings::Application);
    MapSettings result;
    // A missing key gives the default, while a stored text that is not a number gives 0 through
    // toInt.
    result.greenTrackSpeed = settings.value(Settings::GreenTrackSpeedKey, Settings::DefaultGreenTrackSpeed).toInt();
    result.yellowTrackSpeed = settings.value(Settings::YellowTrackSpeedKey, Settings::DefaultYellowTrackSpeed).toInt();
    result.stopTime = settings.value(Settings::StopTimeKey, Settings::DefaultStopTime).toInt();
    return result;
}

void writeMapSettings(const MapSettings& values)
{
    QSettings settings(Settings::Organization, Settings::Application);
    // Nothing is synced here: QSettings writes pending changes when `settings` is destroyed at the
    // end of the function.
    settings.setValue(Settings::GreenTrackSpeedKey, values.greenTrackSpeed);
    settings.setValue(Settings::YellowTrackSpeedKey, values.yellowTrackSpeed);
    settings.setValue(Settings::StopTimeKey, values.stopTime);
}

ShiftSettings readShiftSettings()
{
    ShiftSettings result;
    result.shiftWork = QSettings(Settings::Organization, Settings::Application)
                           .value(Settings::ShiftWorkKey, Settings::DefaultShiftWork)
                           .toBool();
    result.shiftBegin = readShiftBegin();
    result.hourCount = readShiftHourCount();
    return result;
}

void writeShiftSettings(const ShiftSettings& values)
{
    QSettings settings(Settings::Organization, Settings::Application);
    settings.setValue(Settings::ShiftWorkKey, values.shiftWork);
    settings.setValue(Settings::ShiftBeginKey, values.shiftBegin.toString(Settings::ShiftBeginFormat));
    settings.setValue(Settings::ShiftHourCountKey, values.hourCount);
}
