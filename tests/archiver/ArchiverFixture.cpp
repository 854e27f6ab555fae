/*
 * Implements the archiver fixture: comparison and printing of positions, small helpers for
 * comparing lists of record numbers, and the fixture methods that drive a test. AddRing puts a
 * journal ring on a simulated logger for each serial number, Write fills it with numbered records
 * and notes each number in that ring's `written` list, and Archive runs the archiver on the
 * object. StoredRecords, StoredPosition and CheckedRecords then read back what the database kept,
 * through the direct connection or through db_. UseTestDatabase has to run first, since the direct
 * connection is opened from its `path_` and `settings_`.
 */
#include "tests/archiver/ArchiverFixture.h"

#include <algorithm>
#include <set>

#include "archiver/ArchiverTesting.h"
#include "common/Cp1251.h"
#include "database/DatabaseFactory.h"

namespace ArchiverTests {

bool operator==(const Position& a, const Position& b)
{
    return a.framePtr == b.framePtr && a.rotationCount == b.rotationCount && a.sessionID == b.sessionID;
}

std::ostream& operator<<(std::ostream& out, const Position& position)
{
    return out << "(" << position.framePtr << ", " << position.rotationCount << ", " << position.sessionID << ")";
}

Ints Range(int first, int last)
{
    Ints numbers;
    for (int n = first; n < last; ++n)
        numbers.push_back(n);
    return numbers;
}

Ints Last(const Ints& numbers, size_t count)
{
    // `count` is clamped to the size: Last({1, 2, 3}, 5) gives all three.
    return Ints(numbers.end() - long(std::min(count, numbers.size())), numbers.end());
}

Ints Join(Ints a, const Ints& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Ints Missing(const Ints& records, const Ints& stored)
{
    // The result keeps the order of `records`, and a number listed there twice is reported twice
    // if missing.
    const std::set<int> have(stored.begin(), stored.end());
    Ints missing;
    for (int record : records) {
        if (!have.count(record))
            missing.push_back(record);
    }
    return missing;
}

Ints Twice(Ints stored)
{
    // Works on a sorted copy: {3, 1, 3, 3} sorts to {1, 3, 3, 3}, and the check against
    // `twice.back()` reports 3 only once.
    std::sort(stored.begin(), stored.end());
    Ints twice;
    for (size_t i = 1; i < stored.size(); ++i) {
        if (stored[i] == stored[i - 1] && (twice.empty() || twice.back() != stored[i]))
            twice.push_back(stored[i]);
    }
    return twice;
}

ArchiverTest::ArchiverTest()
    : archiver_(ArchiverService::ArchiverFactory::CreateInstance()), path_(folder_.File("archive.fdb"))
{
}

ArchiverTest::~ArchiverTest()
{
    direct_.reset();
    // The next test's archiver starts afresh: its own settings, database
    // connection and trace log, whatever ran in this process before.
    archiver_ = nullptr;
    ArchiverService::ForgetProcessArchiver();
}

void ArchiverTest::UseTestDatabase(const Ints& objects)
{
    // Dropped so that the next Direct() opens on this `path_` with the password of these settings.
    direct_.reset();
    ASSERT_TRUE(archiver_->GetParams(settings_));
    settings_.database = path_;
    db_ = Vaultra::DatabaseFactory::CreateLocalInstance(settings_.server.c_str(), path_.c_str(),
                                                        settings_.user.c_str(), settings_.password.c_str(), true);
    ASSERT_NE(db_.Get(), nullptr) << VaultraLog();
    // Object rows go in through the direct connection before SetParams hands the database to the
    // archiver.
    for (int sn : objects)
        Direct().AddDevice(sn);
    ASSERT_TRUE(archiver_->SetParams(settings_));
}

CommonData::Device ArchiverTest::Object(int sn, bool clearAfterRead) const
{
    CommonData::Device device;
    device.SN = sn;
    device.Name = "object";
    device.COMPort = DeviceTests::kPort;
    device.BaudRate = DeviceTests::kBaudRate;
    device.ClearDevAfterRead = clearAfterRead;
    return device;
}

ArchiverTest::RingLogger& ArchiverTest::logger(int sn)
{
    // A linear search in which the first entry for `sn` wins; without an AddRing for `sn` this
    // throws.
    for (auto& entry : rings_) {
        if (entry.first == sn)
            return entry.second;
    }
    throw std::logic_error("no ring for this serial number");
}

Sim::JournalRing& ArchiverTest::AddRing(int frameSize, int frameCount, int sn, int session, int rotationCount,
                                        Sim::FullRing fullRing)
{
    Sim::Device& device = AddDevice(uint32_t(sn));
    // A later emplace_back may move the RingLogger entries, but each ring is held by a unique_ptr,
    // so the JournalRing reference returned here stays valid.
    rings_.emplace_back(sn, RingLogger());
    RingLogger& entry = rings_.back().second;
    entry.ring.reset(new Sim::JournalRing(device, frameSize, frameCount, session, rotationCount, fullRing));
    return *entry.ring;
}

void ArchiverTest::Write(int count, int sn)
{
    RingLogger& entry = logger(sn);
    for (int i = 0; i < count; ++i) {
        // Integer tag 1 carries the running number, which is recorded in `written` and then
        // advanced.
        entry.ring->Append(Sim::TagRecord(RecordTimeOf(entry.next), 2, 1, uint32_t(entry.next)));
        entry.written.push_back(entry.next++);
    }
}

uint32_t ArchiverTest::RecordTimeOf(int number) const
{
    if (!timedRecords_)
        return kRecordTime;
    // 5:06:07 as seconds plus one second per record: number 3000 gives 21367 s, which is 5:56:07.
    // The date stays 2022-03-04 whatever the number.
    const int seconds = ((5 * 60) + 6) * 60 + 7 + number;
    return Sim::TimeWord(2022, 3, 4, seconds / 3600, seconds / 60 % 60, seconds % 60);
}

Position ArchiverTest::DevicePosition(int sn)
{
    Sim::JournalRing& ring = *logger(sn).ring;
    return Position{int(ring.ReadPosition()), ring.RotationCount(), ring.Session()};
}

Ints ArchiverTest::InFlash(int sn)
{
    Sim::JournalRing& ring = *logger(sn).ring;
    // Reading from the write pointer on visits the oldest slot first once the ring has wrapped,
    // and the modulo brings the index back to slot 0.
    const uint32_t start = ring.WritePosition();
    Ints numbers;
    for (uint32_t i = 0; i < ring.Capacity(); ++i) {
        const Sim::Bytes record = ring.RecordAt((start + i) % ring.Capacity());
        // The value of integer tag 1, bytes 10 to 13.
        const uint32_t number =
            uint32_t(record[10]) | uint32_t(record[11]) << 8 | uint32_t(record[12]) << 16 | uint32_t(record[13]) << 24;
        // A slot counts only if its bytes equal a freshly built record with that number, so empty,
        // erased or otherwise different slots are left out.
        if (record == Sim::TagRecord(RecordTimeOf(int(number)), 2, 1, number))
            numbers.push_back(int(number));
    }
    return numbers;
}

bool ArchiverTest::Archive(bool clearAfterRead, int sn)
{
    return archiver_->ArchiveDevice(Object(sn, clearAfterRead));
}

void ArchiverTest::RestartArchiver()
{
    DatabaseSettings settings;
    ASSERT_TRUE(archiver_->GetParams(settings));
    // The old archiver is released and forgotten by the process before CreateInstance, so the new
    // one starts afresh with only the saved settings.
    archiver_ = nullptr;
    ArchiverService::ForgetProcessArchiver();
    archiver_ = ArchiverService::ArchiverFactory::CreateInstance();
    ASSERT_TRUE(archiver_->SetParams(settings));
}

Ints ArchiverTest::StoredRecords(int sn)
{
    Ints numbers;
    // Ordering by id gives the storage order.
    Direct().Query("select Val from IntTag where Device = " + std::to_string(sn) + " order by id",
                   [&](const Vaultra::Fb::Statement& row) {
                       int32_t value = 0;
                       row.GetInteger(1, value);
                       numbers.push_back(value);
                   });
    return numbers;
}

Ints ArchiverTest::CheckedRecords(Vaultra::IDatabase::Collisions& collisions, int sn)
{
    std::vector<CommonData::IntTag> rows;
    EXPECT_TRUE(db_->GetIntTagList(sn, 1, rows, nullptr, nullptr, true, collisions)) << VaultraLog();
    Ints numbers;
    for (const CommonData::IntTag& row : rows)
        numbers.push_back(row.Value);
    return numbers;
}

Position ArchiverTest::StoredPosition(int sn)
{
    // The -1s remain when the device has no JournalParam row. If there are several rows, the last
    // one read wins.
    Position position{-1, -1, -1};
    Direct().Query("select FramePtr, RotationCount, SessionID from JournalParam where Device = " +
                       std::to_string(sn),
                   [&](const Vaultra::Fb::Statement& row) {
                       int32_t value = 0;
                       row.GetInteger(1, value);
                       position.framePtr = value;
                       row.GetInteger(2, value);
                       position.rotationCount = value;
                       row.GetInteger(3, value);
                       position.sessionID = value;
                   });
    return position;
}

TestSupport::DirectConnection& ArchiverTest::Direct()
{
    // Opened on first use only. An empty `directServer_` reaches the database file itself.
    if (!direct_)
        direct_ = std::make_unique<TestSupport::DirectConnection>(path_, directServer_, settings_.password);
    return *direct_;
}

std::string ArchiverTest::ArchiverLog() const
{
    return Common::Cp1251ToUtf8(TestSupport::ReadFile(folder_.Path() + "/Norvath/Archiver.log"));
}

std::string ArchiverTest::VaultraLog() const
{
    return Common::Cp1251ToUtf8(TestSupport::ReadFile(folder_.Path() + "/Norvath/Vaultra.log"));
}

Strings ArchiverTest::LogRecords() const
{
    return TestSupport::TraceRecords(ArchiverLog());
}

bool ArchiverTest::Logged(const std::string& record) const
{
    Strings records = LogRecords();
    return std::find(records.begin(), records.end(), record) != records.end();
}

bool ArchiverTest::LoggerCleared() const
{
    const Strings requests = logger_.Requests();
    // The clear is the write of 1 to byte tag 4. Only requests since logger_'s last ClearLog are
    // seen.
    return std::find(requests.begin(), requests.end(), "W byte 4 1") != requests.end();
}

}  // namespace ArchiverTests
