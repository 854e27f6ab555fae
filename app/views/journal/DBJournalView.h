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

    bool GetGPSDataList(std::vector<CommonData::GPSData>& out) override;
    bool GetSysDataList(std::vector<CommonData::SysData>& out) override;
    bool GetDieselDataList(std::vector<CommonData::DieselData>& out, int number) override;
    bool GetBitTagList(std::vector<CommonData::BitTag>& out, int number) override;
    bool GetByteTagList(std::vector<CommonData::ByteTag>& out, int number) override;
    bool GetIntTagList(std::vector<CommonData::IntTag>& out, int number) override;
    bool GetFloatTagList(std::vector<CommonData::FloatTag>& out, int number) override;
    bool GetFramePtr(int& value) override;
    bool GetSessionID(int& value) override;
    bool GetRotationCount(int& value) override;
    bool GPSDataExist(bool& exists) override;
    bool SysDataExist(bool& exists) override;
    bool DieselDataExist(int number, bool& exists) override;
    bool BitTagDataExist(bool& exists) override;
    bool ByteTagDataExist(bool& exists) override;
    bool IntTagDataExist(bool& exists) override;
    bool FloatTagDataExist(bool& exists) override;
    bool GetDieselNumbers(std::list<unsigned char>& out) override;
    // The database named as its connection was made.
    QString readFailureText() override;

protected:
    RecordRead recordRead(int kind, int engine) override;

private:
    // Each read succeeds without a database: nothing is read, and there is
    // nothing (no records, kinds or engines; positions of 0).
    bool kindExists(enTableType table, int number, bool& found);
    bool readPosition(bool (Vaultra::IDatabase::*get)(int, int&), int& value);
    // Whether the kind's records can be read at all: the database answers an
    // existence check that failed as it answers one that found none.
    bool kindReadable(enTableType table, int number);
};
