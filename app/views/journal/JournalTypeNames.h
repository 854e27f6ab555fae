#pragma once
// The seven journal kinds by index, the one table of their names in the
// program: 0 "Данные GPS", 1 "Данные дизеля", 2 "Системные данные",
// 3 "Битовые тэги", 4 "Байтовые тэги", 5 "Целые тэги", 6 "Вещественные тэги".
// Index + 1 is the kind's table number (enTableType).

#include <QStringList>

enum JournalKind {
    NoJournalKind = -1,
    GpsJournal = 0,
    DieselJournal = 1,
    SysJournal = 2,
    BitTagJournal = 3,
    ByteTagJournal = 4,
    IntTagJournal = 5,
    FloatTagJournal = 6,
};

const QStringList& journalTypeNames();
