#pragma once
// Dates, times and numbers as the operator reads them: in Russian, whatever
// locale the machine runs in, so no month name appears in English.

#include <QDateTime>
#include <QLocale>
#include <QString>

QLocale operatorLocale();
// The short date and time form of the operator's locale ("13.12.2026 9:05").
QString operatorShortDateTime(const QDateTime& t);
// Day, month, year and time to the second ("13.12.2026 09:05:07"), as the
// filter editors and the report tables show record times.
QString operatorFullDateTime(const QDateTime& t);
// A file's size as the file dialogs show it: "1 байт", "2 байта", "5 байт"
// below a kibibyte, "1,50 КБ", "3,20 МБ" above.
QString operatorDataSize(qint64 bytes);
