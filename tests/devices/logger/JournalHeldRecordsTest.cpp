// Reads that find every record the logger holds, whatever its pointers show:
// a full ring whose write pointer is back at the ring's start, and pointers
// that change while they are read. Each record numbers itself (integer tag 1);
// the test notes which record each slot holds and what the reads handed over.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "devices/IDeviceJournal.h"
#include "tests/devices/LineFixture.h"
#include "tests/devices/sim/SimJournal.h"

namespace DeviceTests {
namespace {

using Linkora::IDeviceJournal;
using Ints = std::vector<int>;
using Strings = std::vector<std::string>;

const uint32_t kHeldAddress = 31;
const uint32_t kHeldTime = Sim::TimeWord(2021, 6, 15, 10, 20, 30);
const int kRingRecords = 16;  // 4 frames of 64 bytes

class HeldRecords : public LineTest {
protected:
    HeldRecords() : sim_(AddDevice(kHeldAddress)), stream_(OpenStream()), slots_(kRingRecords, -1) {}

    IDeviceJournal* MakeRing(Sim::FullRing fullRing, int rotationCount = 0)
    {
        ring_.reset(new Sim::JournalRing(sim_, 64, 4, 1, rotationCount, fullRing));
        return BindFeature<IDeviceJournal>(stream_, kHeldAddress, Linkora::optJournal);
    }
    // On any thread.
    void Write(int count)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int i = 0; i < count; ++i) {
            slots_[ring_->WritePosition()] = next_;
            ring_->Append(Sim::TagRecord(kHeldTime, 2, 1, uint32_t(next_++)));
        }
    }
    void Restart(const Sim::Restart& restart)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ring_->RestartJournal(restart);
        if (restart.erase)
            std::fill(slots_.begin(), slots_.end(), -1);
    }
    // Reads on from the stored position: every record the ring holds that no
    // read handed over before is handed over, what comes again was handed
    // over before, and the position stored is where the logger stands.
    void ReadAndCheck(IDeviceJournal* journal, const std::string& what)
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(journal->Read(stored_[0], stored_[1], stored_[2], false)) << Log();
        std::vector<CommonData::IntTag> tags;
        journal->GetIntTags(tags);
        Ints delivered;
        for (const auto& tag : tags)
            delivered.push_back(tag.Value);
        std::lock_guard<std::mutex> lock(mutex_);
        for (int record : slots_) {
            if (record >= 0 && !handedOver_.count(record)) {
                EXPECT_NE(std::find(delivered.begin(), delivered.end(), record), delivered.end())
                    << record << " held by the logger, skipped";
            }
        }
        for (int record : delivered) {
            if (std::count(delivered.begin(), delivered.end(), record) > 1 || record >= next_)
                ADD_FAILURE() << record << " is no record of the ring";
        }
        const Ints position = {int(ring_->ReadPosition()), ring_->RotationCount(), ring_->Session()};
        EXPECT_EQ(Ints(stored_, stored_ + 3), position) << "the position stored";
        handedOver_.insert(delivered.begin(), delivered.end());
    }

    Sim::Device& sim_;
    InterfacePtr<IDataStream> stream_;
    std::unique_ptr<Sim::JournalRing> ring_;
    int stored_[3] = {0, 0, 0};  // position, rotation count, session
    std::mutex mutex_;
    std::vector<int> slots_;  // the record each slot holds, -1 for none
    int next_ = 0;
    std::set<int> handedOver_;
};

// A full ring whose next record goes to the ring's start, as a logger that
// shows its write pointer back at the start shows it: with the rotation count
// raised as the pointer comes back, or only when the start is written again
// (or, for comparison, the last slot shown). After five records read, the
// logger fills the ring, maybe a lap more; then it writes a few records, or a
// lap and a few. Neither read skips a record.
struct FullRingCase {
    Sim::FullRing fullRing;
    int lapsMore;  // whole laps past the filled ring before the read
    int after;     // records after that read
};

const char* const kFullRingNames[] = {"LastSlot", "StartSameCount", "StartNextCount"};

void PrintTo(const FullRingCase& c, std::ostream* out)
{
    *out << kFullRingNames[int(c.fullRing)] << ", " << c.lapsMore << " laps more, then " << c.after;
}

class FullRingAtTheStart : public HeldRecords, public ::testing::WithParamInterface<FullRingCase> {};

TEST_P(FullRingAtTheStart, NoReadSkipsARecord)
{
    const FullRingCase& c = GetParam();
    IDeviceJournal* journal = MakeRing(c.fullRing);
    ASSERT_NE(journal, nullptr);
    stored_[2] = 1;  // read while empty
    Write(5);
    ReadAndCheck(journal, "five records");
    Write(kRingRecords - 5 + kRingRecords * c.lapsMore);
    ReadAndCheck(journal, "the ring full");
    Write(c.after);
    ReadAndCheck(journal, "records after the full ring");
}

std::vector<FullRingCase> EveryFullRing()
{
    std::vector<FullRingCase> cases;
    for (Sim::FullRing fullRing :
         {Sim::FullRing::StartSameCount, Sim::FullRing::StartNextCount, Sim::FullRing::LastSlot}) {
        for (int lapsMore : {0, 1}) {
            for (int after : {3, kRingRecords + 3})
                cases.push_back({fullRing, lapsMore, after});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Journal, FullRingAtTheStart, ::testing::ValuesIn(EveryFullRing()),
                         [](const ::testing::TestParamInfo<FullRingCase>& info) {
                             return std::string(kFullRingNames[int(info.param.fullRing)]) + "_" +
                                    std::to_string(info.param.lapsMore) + "LapsMore_" +
                                    std::to_string(info.param.after) + "After";
                         });

// The logger's pointers change once request `after` of the six that read
// them (write pointer, rotation count and session number twice, write
// pointer) was answered: a lap (and maybe another once request `again` was
// answered), a new session whose count starts again at 0 and catches up past
// the stored position, or, on a logger that shows a full ring's write pointer
// at the start and raises its count when it writes the start again, the
// record that starts the next lap. The read stores where the logger then
// stands and hands over every record it holds: the next read finds nothing
// new.
enum class Change { Lap, NewSessionCountSetAnew, StartWrittenAgain };

struct SnapshotChange {
    Change change;
    size_t after;
    size_t again;  // 0: once
};

const char* const kChangeNames[] = {"ALap", "ANewSessionCountSetAnew", "TheStartWrittenAgain"};

void PrintTo(const SnapshotChange& c, std::ostream* out)
{
    *out << kChangeNames[int(c.change)] << " after request " << c.after;
    if (c.again > 0)
        *out << " and " << c.again;
}

class ChangeWhilePointersAreRead : public HeldRecords, public ::testing::WithParamInterface<SnapshotChange> {
protected:
    void Make(Change change)
    {
        switch (change) {
        case Change::Lap:
            Write(kRingRecords);
            break;
        case Change::NewSessionCountSetAnew:
            Restart({false, true, true});
            Write(6);
            break;
        case Change::StartWrittenAgain:
            Write(1);
            break;
        }
    }
};

TEST_P(ChangeWhilePointersAreRead, IsSeen)
{
    const SnapshotChange& c = GetParam();
    const bool startShown = c.change == Change::StartWrittenAgain;
    IDeviceJournal* journal = MakeRing(startShown ? Sim::FullRing::StartSameCount : Sim::FullRing::LastSlot, 3);
    ASSERT_NE(journal, nullptr);
    stored_[1] = 3;
    stored_[2] = 1;  // read while empty
    Write(5);
    ReadAndCheck(journal, "five records");
    if (startShown) {
        // The ring filled and a lap more: the write pointer at the start, the
        // count one higher.
        Write(kRingRecords - 5 + kRingRecords);
        ASSERT_EQ(ring_->ReadPosition(), 0u);
        ASSERT_EQ(ring_->RotationCount(), 4);
    }
    // The pointers' requests come after those of the data flash's geometry.
    const auto pointersFrom = [](const Strings& requests) {
        return size_t(std::find(requests.begin(), requests.end(), "R int 1") - requests.begin());
    };
    logger_.ClearLog();
    bool changed = false;
    logger_.OnRequestLogged([&](size_t count) {
        const size_t from = pointersFrom(logger_.Requests());
        if ((!changed && count == from + c.after) || (changed && c.again > 0 && count == from + c.again)) {
            changed = true;
            Make(c.change);
        }
    });
    ReadAndCheck(journal, "the read with the change");
    logger_.OnRequestLogged(nullptr);
    const Strings requests = logger_.Requests();
    const size_t from = pointersFrom(requests);
    ASSERT_GE(requests.size(), from + 6);
    ASSERT_EQ(Strings(requests.begin() + long(from), requests.begin() + long(from) + 6),
              Strings({"R int 1", "R int 5", "R int 11", "R int 5", "R int 11", "R int 1"}));
    ASSERT_TRUE(changed);
    const std::set<int> handedOver = handedOver_;
    ReadAndCheck(journal, "the next read");
    EXPECT_EQ(handedOver_, handedOver) << "the next read handed over records again";
}

std::vector<SnapshotChange> EveryChange()
{
    std::vector<SnapshotChange> cases;
    // A lap brings the write pointer back where it was; within the last two
    // requests it is not seen (no logger writes a ring's worth that fast).
    for (size_t after : {1u, 2u, 3u})
        cases.push_back({Change::Lap, after, 0});
    // Two: the counts read before the second differ, and the pointers are
    // read anew.
    cases.push_back({Change::Lap, 2, 4});
    // A new session that catches up within the last request is not seen.
    for (size_t after : {1u, 2u, 3u, 4u})
        cases.push_back({Change::NewSessionCountSetAnew, after, 0});
    for (size_t after : {1u, 2u, 3u, 4u, 5u})
        cases.push_back({Change::StartWrittenAgain, after, 0});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Journal, ChangeWhilePointersAreRead, ::testing::ValuesIn(EveryChange()),
                         [](const ::testing::TestParamInfo<SnapshotChange>& info) {
                             return std::string(kChangeNames[int(info.param.change)]) + "_After" +
                                    std::to_string(info.param.after) +
                                    (info.param.again > 0 ? "And" + std::to_string(info.param.again) : "");
                         });

// The logger writes three records while the journal reads it: once the
// pointers were read, before any frame, or once the first frame was read.
// Reads that start at the write pointer or just past it (a logger never read,
// whose ring is partly full or lapped; one wrap with the logger a record
// short of the stored position) read the slots it writes, before or after it
// wrote them. No record written while a read goes on is handed over by it;
// each read hands its records over oldest first, and the next read hands
// over the rest: every record once. A record the first frame got intact that
// the logger then wrote over is handed over: no later read could get it.
enum class Moment { AfterThePointers, AfterTheFirstFrame };

struct WriteDuringRead {
    Sim::FullRing fullRing;
    const char* shape;  // as a test name
    int before;         // records written before the first read
    bool readFive;      // five of them read first
    Moment moment;
};

void PrintTo(const WriteDuringRead& c, std::ostream* out)
{
    *out << kFullRingNames[int(c.fullRing)] << ", " << c.shape << ", "
         << (c.moment == Moment::AfterThePointers ? "after the pointers" : "after the first frame");
}

class WritesWhileFramesAreRead : public HeldRecords, public ::testing::WithParamInterface<WriteDuringRead> {};

TEST_P(WritesWhileFramesAreRead, AreLeftToTheNextRead)
{
    const WriteDuringRead& c = GetParam();
    IDeviceJournal* journal = MakeRing(c.fullRing);
    ASSERT_NE(journal, nullptr);
    if (c.readFive) {
        stored_[2] = 1;  // read while empty
        Write(5);
        ReadAndCheck(journal, "five records");
        Write(c.before - 5);
    } else {
        Write(c.before);
    }
    const int writtenBefore = next_;
    const Ints position = {int(ring_->ReadPosition()), ring_->RotationCount(), ring_->Session()};
    logger_.ClearLog();
    bool written = false;
    Ints readIntact;  // what the slots of the frame just read held
    logger_.OnRequestLogged([&](size_t) {
        const Strings requests = logger_.Requests();
        const bool afterFrame = requests.back().rfind("R page", 0) == 0;
        const bool due = c.moment == Moment::AfterThePointers
                             ? std::count(requests.begin(), requests.end(), "R int 1") == 2
                             : afterFrame;
        if (!written && due) {
            written = true;
            if (afterFrame) {
                // "R page64 8000000k": frame k, four slots.
                const std::string& request = requests.back();
                const long first = long(std::stoul(request.substr(request.size() - 8), nullptr, 16) & 0xFFFF) * 4;
                std::lock_guard<std::mutex> lock(mutex_);
                readIntact.assign(slots_.begin() + first, slots_.begin() + first + 4);
            }
            Write(3);
        }
    });
    ASSERT_TRUE(journal->Read(stored_[0], stored_[1], stored_[2], false)) << Log();
    logger_.OnRequestLogged(nullptr);
    ASSERT_TRUE(written);
    std::vector<CommonData::IntTag> tags;
    journal->GetIntTags(tags);
    Ints delivered;
    for (const auto& tag : tags)
        delivered.push_back(tag.Value);
    EXPECT_TRUE(std::is_sorted(delivered.begin(), delivered.end())) << ::testing::PrintToString(delivered);
    for (int record : delivered) {
        EXPECT_LT(record, writtenBefore) << "written while the read went on";
        EXPECT_FALSE(handedOver_.count(record)) << record << " handed over before";
    }
    EXPECT_EQ(Ints(stored_, stored_ + 3), position) << "the position where the read began";
    for (int record : readIntact) {
        const bool writtenOver = std::find(slots_.begin(), slots_.end(), record) == slots_.end();
        if (record >= 0 && writtenOver && !handedOver_.count(record)) {
            EXPECT_NE(std::find(delivered.begin(), delivered.end(), record), delivered.end())
                << record << " read intact, then written over, was not handed over";
        }
    }
    handedOver_.insert(delivered.begin(), delivered.end());
    ReadAndCheck(journal, "the next read");
}

// A whole ring read while the logger writes a burst that overtakes the read:
// the slots it wrote before they were read are left out, and a diesel group
// whose head was read before them ends there. Slots 11 to 15 and 0 hold the
// heads and parts of groups A and B; the logger writes slots 4 to 14 once
// frame 2 (slots 8 to 11) was read, so A's parts and B's head are gone when
// frame 3 is read. B's parts, which come next, fill no group.
TEST_F(HeldRecords, ADieselGroupCutBySlotsWrittenOverTakesNoOtherGroupsParts)
{
    IDeviceJournal* journal = MakeRing(Sim::FullRing::LastSlot);
    ASSERT_NE(journal, nullptr);
    const int16_t thermocouplesA[5] = {21, 22, 23, 24, 25};
    const int16_t thermocouplesB[5] = {31, 32, 33, 34, 35};
    const int16_t fuelB = 222;
    Write(11);
    ring_->Append(Sim::DieselHead(kHeldTime, 1, 1, 100, 1000));
    ring_->Append(Sim::DieselPart1(kHeldTime, 70, 4, 80, 20, 111, 20));
    ring_->Append(Sim::DieselPart2(kHeldTime, thermocouplesA));
    ring_->Append(Sim::DieselHead(kHeldTime, 2, 1, 200, 2000));
    ring_->Append(Sim::DieselPart1(kHeldTime, 71, 5, 81, 21, fuelB, 30));
    ring_->Append(Sim::DieselPart2(kHeldTime, thermocouplesB));
    next_ += 6;
    Write(3);
    ASSERT_EQ(ring_->WritePosition(), 4u);

    bool written = false;
    logger_.OnRequestLogged([&](size_t) {
        if (!written && logger_.Requests().back() == "R page64 80000002") {
            written = true;
            Write(11);
        }
    });
    journal->Read(stored_[0], stored_[1], stored_[2], false);
    logger_.OnRequestLogged(nullptr);
    ASSERT_TRUE(written) << Log();
    std::vector<CommonData::DieselData> diesel;
    journal->GetDieselData(diesel);
    for (const CommonData::DieselData& record : diesel) {
        EXPECT_NE(record.FuelLevel, fuelB) << "engine " << int(record.Number) << " with B's part 1";
        EXPECT_NE(record.Thermopairs[1], thermocouplesB[0]) << "engine " << int(record.Number) << " with B's part 2";
    }
}

std::vector<WriteDuringRead> EveryWriteDuringRead()
{
    std::vector<WriteDuringRead> cases;
    for (Sim::FullRing fullRing :
         {Sim::FullRing::LastSlot, Sim::FullRing::StartSameCount, Sim::FullRing::StartNextCount}) {
        for (Moment moment : {Moment::AfterThePointers, Moment::AfterTheFirstFrame}) {
            cases.push_back({fullRing, "NeverReadPartlyFull", 5, false, moment});
            cases.push_back({fullRing, "NeverReadLapped", kRingRecords + 5, false, moment});
            cases.push_back({fullRing, "OneWrapARecordShort", 5 + kRingRecords - 1, true, moment});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Journal, WritesWhileFramesAreRead, ::testing::ValuesIn(EveryWriteDuringRead()),
                         [](const ::testing::TestParamInfo<WriteDuringRead>& info) {
                             return std::string(kFullRingNames[int(info.param.fullRing)]) + "_" + info.param.shape +
                                    (info.param.moment == Moment::AfterThePointers ? "_AfterThePointers"
                                                                                   : "_AfterTheFirstFrame");
                         });

}  // namespace
}  // namespace DeviceTests
