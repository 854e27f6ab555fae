#include "app/views/journal/DBJournalView.h"

DBJournalView::DBJournalView(QWidget* parent) : JournalView(parent) {}

template <typename Read>
void DBJournalView::readList(Read read)
{
    Vaultra::IDatabase* db = database();
    if (!db)
        return;
    CommonData::DateTime from = begin();
    CommonData::DateTime to = end();
    Vaultra::IDatabase::Collisions collisions;
    read(*db, objectId(), useRange() ? &from : nullptr, useRange() ? &to : nullptr, collisions);
}

void DBJournalView::GetGPSDataList(std::vector<CommonData::GPSData>& out)
{
    readList([&out](Vaultra::IDatabase& db, int sn, auto* from, auto* to, auto& collisions) {
        db.GetGPSDataList(sn, out, from, to, false, collisions);
    });
}

void DBJournalView::GetSysDataList(std::vector<CommonData::SysData>& out)
{
    readList([&out](Vaultra::IDatabase& db, int sn, auto* from, auto* to, auto& collisions) {
        db.GetSysDataList(sn, out, from, to, false, collisions);
    });
}

void DBJournalView::GetDieselDataList(std::vector<CommonData::DieselData>& out, int number)
{
    readList([&out, number](Vaultra::IDatabase& db, int sn, auto* from, auto* to, auto& collisions) {
        db.GetDieselDataList(sn, static_cast<unsigned short>(number), out, from, to, false, collisions);
    });
}

void DBJournalView::GetBitTagList(std::vector<CommonData::BitTag>& out, int number)
{
    readList([&out, number](Vaultra::IDatabase& db, int sn, auto* from, auto* to, auto& collisions) {
        db.GetBitTagList(sn, number, out, from, to, false, collisions);
    });
}

void DBJournalView::GetByteTagList(std::vector<CommonData::ByteTag>& out, int number)
{
    readList([&out, number](Vaultra::IDatabase& db, int sn, auto* from, auto* to, auto& collisions) {
        db.GetByteTagList(sn, number, out, from, to, false, collisions);
    });
}

void DBJournalView::GetIntTagList(std::vector<CommonData::IntTag>& out, int number)
{
    readList([&out, number](Vaultra::IDatabase& db, int sn, auto* from, auto* to, auto& collisions) {
        db.GetIntTagList(sn, number, out, from, to, false, collisions);
    });
}

void DBJournalView::GetFloatTagList(std::vector<CommonData::FloatTag>& out, int number)
{
    readList([&out, number](Vaultra::IDatabase& db, int sn, auto* from, auto* to, auto& collisions) {
        db.GetFloatTagList(sn, number, out, from, to, false, collisions);
    });
}

int DBJournalView::GetFramePtr()
{
    return database() ? database()->GetFramePtr(objectId()) : 0;
}

int DBJournalView::GetSessionID()
{
    return database() ? database()->GetSessionID(objectId()) : 0;
}

int DBJournalView::GetRotationCount()
{
    return database() ? database()->GetRotationCount(objectId()) : 0;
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
