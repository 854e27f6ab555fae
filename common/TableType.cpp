#include "common/TableType.h"

namespace {

const char* const kTableNames[] = {
    "Device", "GPS", "Diesel", "Sys", "BitTag", "ByteTag",
    "IntTag", "FloatTag", "JournalParam", "ObjectGroup", "DBVersion",
};

}  // namespace

bool IsTableType(int type)
{
    return type >= tabDevice && type <= tabDBVersion;
}

const char* TableName(int type)
{
    return IsTableType(type) ? kTableNames[type] : nullptr;
}
