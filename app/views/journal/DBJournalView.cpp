#include "app/views/journal/DBJournalView.h"

DBJournalView::DBJournalView(QWidget* parent) : JournalView(parent) {}

template <typename Record, typename... Key>
void DBJournalView::readList(typename Given<ListRead<Record, Key...>>::Type read, std::vector<Record>& out, Key... key)
{
    Vaultra::IDatabase* db = database();
    if (!db)
        return;
    CommonData::DateTime from = begin();
    CommonData::DateTime to = end();
    Vaultra::IDatabase::Collisions collisions;
    // Without the collision check: every record, in time order.
    (db->*read)(objectId(), key..., out, useRange() ? &from : nullptr, useRange() ? &to : nullptr, false, collisions);
}

void DBJournalView::GetGPSDataList(std::vector<CommonData::GPSData>& out)
{
    readList(&Vaultra::IDatabase::GetGPSDataList, out);
}

void DBJournalView::GetSysDataList(std::vector<CommonData::SysData>& out)
{
    readList(&Vaultra::IDatabase::GetSysDataList, out);
}

void DBJournalView::GetDieselDataList(std::vector<CommonData::DieselData>& out, int number)
{
    readList(&Vaultra::IDatabase::GetDieselDataList, out, static_cast<unsigned short>(number));
}

void DBJournalView::GetBitTagList(std::vector<CommonData::BitTag>& out, int number)
{
    readList(&Vaultra::IDatabase::GetBitTagList, out, number);
}

void DBJournalView::GetByteTagList(std::vector<CommonData::ByteTag>& out, int number)
{
    readList(&Vaultra::IDatabase::GetByteTagList, out, number);
}

void DBJournalView::GetIntTagList(std::vector<CommonData::IntTag>& out, int number)
{
    readList(&Vaultra::IDatabase::GetIntTagList, out, number);
}

void DBJournalView::GetFloatTagList(std::vector<CommonData::FloatTag>& out, int number)
{
    readList(&Vaultra::IDatabase::GetFloatTagList, out, number);
}

// The view shows 0 for a value it cannot read; the trace log tells why.
int DBJournalView::readPosition(bool (Vaultra::IDatabase::*get)(int, int&))
{
    int value = 0;
    if (!database() || !(database()->*get)(objectId(), value))
        return 0;
    return value;
}

int DBJournalView::GetFramePtr()
{
    return readPosition(&Vaultra::IDatabase::GetFramePtr);
}

int DBJournalView::GetSessionID()
{
    return readPosition(&Vaultra::IDatabase::GetSessionID);
}

int DBJournalView::GetRotationCount()
{
    return readPosition(&Vaultra::IDatabase::GetRotationCount);
}

bool DBJournalView::exists(enTableType table, int number)
{
    return database() && database()->TableDataExist(table, objectId(), static_cast<unsigned short>(number), 0);
}

bool DBJournalView::GPSDataExist()
{
    return exists(tabGPS);
}

bool DBJournalView::SysDataExist()
{
    return exists(tabSys);
}

bool DBJournalView::DieselDataExist(int number)
{
    return exists(tabDiesel, number);
}

bool DBJournalView::BitTagDataExist()
{
    return exists(tabBitTag);
}

bool DBJournalView::ByteTagDataExist()
{
    return exists(tabByteTag);
}

bool DBJournalView::IntTagDataExist()
{
    return exists(tabIntTag);
}

bool DBJournalView::FloatTagDataExist()
{
    return exists(tabFloatTag);
}

void DBJournalView::GetDieselNumbers(std::list<unsigned char>& out)
{
    if (database())
        database()->GetDieselNumbers(objectId(), out);
}
