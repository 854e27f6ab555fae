#pragma once
// A journal view of one object's stored records in a database, within the
// time range when it is in force. Setting the database, the object or the
// range loads nothing: the host calls updateView or fillTable.

#include "app/views/DatabaseContainer.h"
#include "app/views/TimeRangeContainer.h"
#include "app/views/journal/JournalView.h"

class DBJournalView : public JournalView, public TimeRangeContainer, public DatabaseContainer {
    Q_OBJECT

public:
    explicit DBJournalView(QWidget* parent);

    // The chosen object's name, not the Qt object name.
    using DatabaseContainer::objectName;
    using DatabaseContainer::setObjectName;

    void GetGPSDataList(std::vector<CommonData::GPSData>& out) override;
    void GetSysDataList(std::vector<CommonData::SysData>& out) override;
    void GetDieselDataList(std::vector<CommonData::DieselData>& out, int number) override;
    void GetBitTagList(std::vector<CommonData::BitTag>& out, int number) override;
    void GetByteTagList(std::vector<CommonData::ByteTag>& out, int number) override;
    void GetIntTagList(std::vector<CommonData::IntTag>& out, int number) override;
    void GetFloatTagList(std::vector<CommonData::FloatTag>& out, int number) override;
    int GetFramePtr() override;
    int GetSessionID() override;
    int GetRotationCount() override;
    bool GPSDataExist() override;
    bool SysDataExist() override;
    bool DieselDataExist(int number) override;
    bool BitTagDataExist() override;
    bool ByteTagDataExist() override;
    bool IntTagDataExist() override;
    bool FloatTagDataExist() override;
    void GetDieselNumbers(std::list<unsigned char>& out) override;

private:
    bool exists(enTableType table, int number = 0);
    // Reads through `read(database, serial, begin, end, collisions)` with the
    // range when it is in force, all records otherwise; without the collision
    // check, so in time order.
    template <typename Read>
    void readList(Read read);
};
