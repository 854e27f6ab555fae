#pragma once
// The stored tables, as the table operations number them.

enum enTableType : int {  // fixed, so that any number a caller passes is a value to refuse, not undefined
    tabDevice = 0,
    tabGPS = 1,
    tabDiesel = 2,
    tabSys = 3,
    tabBitTag = 4,
    tabByteTag = 5,
    tabIntTag = 6,
    tabFloatTag = 7,
    tabJournalParam = 8,
    tabObjectGroup = 9,
    tabDBVersion = 10,
};

// Whether `type` names one of the eleven tables (0 to 10).
bool IsTableType(int type);

// The table's name as statements use it; null for a number outside 0 to 10.
const char* TableName(int type);
