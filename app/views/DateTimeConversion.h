#pragma once
// Between the records' date-times and Qt's, to the second.
//
// Record times carry no time zone. Qt gets them as UTC date-times, which have
// no daylight-saving gaps or repeated hours and show their fields unchanged:
// built as local times, 02:30 on a spring-forward night would be invalid and
// show as nothing.

#include <QDateTime>

#include "common/CommonData.h"

// Year, month, day, hour, minute and second of `from`; the millisecond byte of
// `to` keeps its value.
void qDateTimeToDateTime(const QDateTime& from, CommonData::DateTime& to);
// The date and time of `from` with 0 milliseconds, as a UTC date-time.
void dateTimeToQDateTime(const CommonData::DateTime& from, QDateTime& to);
// The same calendar date and clock time as `t`, as a UTC date-time: how a
// wall-clock time (now, a preset's midnight) meets the records' times.
QDateTime zonelessDateTime(const QDateTime& t);
