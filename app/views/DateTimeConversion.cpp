/*
 * Copies date and time fields between record date-times and QDateTime to the second, building
 * every QDateTime as UTC so that its fields read back unchanged.
 */
#include "app/views/DateTimeConversion.h"

void qDateTimeToDateTime(const QDateTime& from, CommonData::DateTime& to)
{
    const QDate date = from.date();
    const QTime time = from.time();
    to.year = uint16_t(date.year());
    to.month = uint8_t(date.month());
    to.day = uint8_t(date.day());
    to.hour = uint8_t(time.hour());
    to.minute = uint8_t(time.minute());
    to.second = uint8_t(time.second());
}

void dateTimeToQDateTime(const CommonData::DateTime& from, QDateTime& to)
{
    // An out-of-range field, such as month 13, gives an invalid QDateTime.
    to = QDateTime(QDate(from.year, from.month, from.day), QTime(from.hour, from.minute, from.second, 0), Qt::UTC);
}

QDateTime zonelessDateTime(const QDateTime& t)
{
    return QDateTime(t.date(), t.time(), Qt::UTC);
}
