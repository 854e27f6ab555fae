#pragma once
// Between the records' date-times and Qt's, to the second.

#include <QDateTime>

#include "common/CommonData.h"

// Year, month, day, hour, minute and second of `from`; the millisecond byte of
// `to` keeps its value.
void qDateTimeToDateTime(const QDateTime& from, CommonData::DateTime& to);
// The date and time of `from` with 0 milliseconds.
void dateTimeToQDateTime(const CommonData::DateTime& from, QDateTime& to);
