#pragma once
// The application settings the report views read.

#include <QTime>

// "shiftBegin" as a time of day; 00:00:00 when missing or unreadable.
QTime readShiftBegin();
// "shiftHourCount"; 8 when missing.
int readShiftHourCount();
