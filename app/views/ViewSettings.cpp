/*
 * Reads the two shift settings the report views use from the application's QSettings store,
 * returning the built-in defaults when a value is absent or cannot be read.
 */
#include "app/views/ViewSettings.h"

#include <QSettings>

#include "app/core/SettingsKeys.h"

QTime readShiftBegin()
{
    const QVariant value = QSettings(Settings::Organization, Settings::Application).value(Settings::ShiftBeginKey);
    const QTime fallback(Settings::DefaultShiftBeginHour, Settings::DefaultShiftBeginMinute);
    if (!value.isValid())
        return fallback;
    // The settings dialog stores "HH:mm"; a QTime stored by other code reads too.
    if (value.type() == QVariant::Time)
        return value.toTime();
    // Any other stored value is parsed as text in the settings format; text that does not match
    // yields the default rather than an invalid time.
    const QTime parsed = QTime::fromString(value.toString(), Settings::ShiftBeginFormat);
    return parsed.isValid() ? parsed : fallback;
}

int readShiftHourCount()
{
    return QSettings(Settings::Organization, Settings::Application)
        .value(Settings::ShiftHourCountKey, Settings::DefaultShiftHourCount)
        .toInt();
}
