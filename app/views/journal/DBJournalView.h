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
    int readPosition(bool (Vaultra::IDatabase::*get)(int, int&));
    // A record list read of the database: serial, the kind's key (engine or
    // tag number) if it has one, records, range, collision check.
    template <typename Record, typename... Key>
    using ListRead = bool (Vaultra::IDatabase::*)(int, Key..., std::vector<Record>&, const CommonData::DateTime*,
                                                  const CommonData::DateTime*, bool, Vaultra::IDatabase::Collisions&);

    // Keeps a parameter out of template deduction: the read is matched to
    // the records and keys given, which picks the vector form of an
    // overloaded read.
    template <typename T>
    struct Given {
        using Type = T;
    };

    // The one way every list is read: the object's records within the range
    // when it is in force, all records otherwise.
    template <typename Record, typename... Key>
    void readList(typename Given<ListRead<Record, Key...>>::Type read, std::vector<Record>& out, Key... key);
};
