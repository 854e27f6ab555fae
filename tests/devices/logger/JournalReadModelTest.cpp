// A model check of the journal reader (PlanJournalRead, ReadJournal and the
// place it stores) against a model of each kind of logger the README names:
// one that shows a full ring's last slot, and two that show the write pointer
// back at the ring's start, raising the rotation count when they write the
// start again or at once (tests/devices/sim/SimJournal.h). The logger writes
// between runs and while frames are read; a run's read may stop at any frame,
// its looks at the pointers may fail from any one on, it may clear after
// reading, and another program may clear the logger. Every record is the
// integer tag 1 holding its number, so what a read hands over tells which
// records it read.
//
// After every run:
//  - a read hands over only records written before it began, those of older
//    passes first, the others oldest first;
//  - stored as the archiver stores them (those of older passes not stored
//    yet, the others past the start that repeats the last ones stored), no
//    record is stored twice;
//  - a clear takes only records that were stored, but in the case the README
//    tells of (a whole ring written in a session that was read empty, by a
//    logger that raises its count only when it writes the start again);
//  - after a complete read every record the logger still holds is stored;
//  - a record a read got intact (held when the read began, in a slot it
//    covers) is stored, or still held for the next run: left to a next run
//    that can no longer read it, it is lost. Only a failed request excuses
//    that, as the read cannot then tell when the logger wrote the slot.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "devices/logger/JournalReading.h"
#include "devices/logger/JournalRing.h"
#include "tests/devices/sim/SimJournal.h"

namespace {

using namespace Linkora;

const uint32_t kModelTime = Sim::TimeWord(2024, 2, 3, 4, 5, 6);
const unsigned kModelFrameSize = 32;  // two records a frame

const char* const kModelKindNames[] = {"LastSlot", "StartSameCount", "StartNextCount"};

// Under the sanitizers a read costs some ten times as much: a smaller search
// there still takes every path of the reader under their checks, while the
// plain build runs the whole one.
#if defined(__SANITIZE_ADDRESS__)
const int kExhaustedRuns = 2;
const int kSampledSequences = 500;
#else
const int kExhaustedRuns = 3;
const int kSampledSequences = 2500;
#endif

// The journal of one logger: which record each slot holds (-1 erased), the
// pointers it shows, and which records its journal still counts as its own.
class ModelLogger {
public:
    ModelLogger(Sim::FullRing kind, uint32_t capacity, int rotationCount)
        : kind_(kind), slots_(capacity, -1), flash_(capacity * 16, 0xFF), rotation_(rotationCount)
    {
    }

    uint32_t Capacity() const { return uint32_t(slots_.size()); }
    int Written() const { return int(sessionOf_.size()); }
    uint64_t WrittenInSession() const { return written_; }

    void Write(int count)
    {
        for (int i = 0; i < count; ++i) {
            if (next_ == 0 && written_ > 0 && kind_ != Sim::FullRing::StartNextCount)
                rotation_ = int(uint32_t(rotation_) + 1u);
            const int record = Written();
            slots_[next_] = record;
            const Sim::Bytes bytes = Sim::TagRecord(kModelTime, 2, 1, uint32_t(record));
            std::copy(bytes.begin(), bytes.end(), flash_.begin() + long(next_) * 16);
            sessionOf_.push_back(session_);
            next_ = (next_ + 1) % Capacity();
            ++written_;
            if (next_ == 0 && kind_ == Sim::FullRing::StartNextCount)
                rotation_ = int(uint32_t(rotation_) + 1u);
        }
    }
    // A clear: a new session from the ring's start, the count and the flash
    // kept.
    void Clear()
    {
        ++session_;
        next_ = 0;
        written_ = 0;
    }

    JournalPointers Pointers() const
    {
        uint32_t shown = next_;
        if (kind_ == Sim::FullRing::LastSlot && written_ > 0 && next_ == 0)
            shown = Capacity();
        return {shown, rotation_, session_};
    }

    void Frame(uint64_t index, uint8_t* frame) const
    {
        memcpy(frame, flash_.data() + index * kModelFrameSize, kModelFrameSize);
    }

    // The records in the flash of the current session.
    std::vector<int> Journal() const
    {
        std::vector<int> records;
        for (int record : slots_) {
            if (record >= 0 && sessionOf_[size_t(record)] == session_)
                records.push_back(record);
        }
        return records;
    }
    const std::vector<int>& Slots() const { return slots_; }
    int Session() const { return session_; }
    int SessionOf(int record) const { return sessionOf_[size_t(record)]; }

private:
    Sim::FullRing kind_;
    std::vector<int> slots_;
    std::vector<uint8_t> flash_;
    std::vector<int> sessionOf_;  // by record
    uint32_t next_ = 0;
    uint64_t written_ = 0;
    int rotation_;
    int session_ = 1;
};

// What happens in one run.
struct Schedule {
    int writesBefore = 0;
    bool clearedByAnother = false;  // before the writes
    // The logger writes `writesDuring` records as frame `writeAtFrame` is
    // asked for, before it is read.
    int writesDuring = 0;
    int writeAtFrame = 0;
    int stopAtFrame = -1;    // this frame and every later one fail
    int looksFailFrom = -1;  // this look and every later one fail
    bool clearAfterRead = false;
};

std::string Describe(const std::vector<Schedule>& runs)
{
    std::ostringstream text;
    for (const Schedule& run : runs) {
        text << "[";
        if (run.clearedByAnother)
            text << "cleared by another, ";
        text << run.writesBefore << " written";
        if (run.writesDuring > 0)
            text << ", " << run.writesDuring << " at frame " << run.writeAtFrame;
        if (run.stopAtFrame >= 0)
            text << ", stopped at frame " << run.stopAtFrame;
        if (run.looksFailFrom >= 0)
            text << ", looks fail from " << run.looksFailFrom;
        if (run.clearAfterRead)
            text << ", clear";
        text << "] ";
    }
    return text.str();
}

class ModelSource : public JournalSource {
public:
    // `plan`'s passes are the slots the read covers; records below `writtenBefore`
    // were held when it began.
    ModelSource(ModelLogger& logger, const Schedule& run, const JournalPlan& plan, int writtenBefore)
        : logger_(logger), run_(run), plan_(plan), writtenBefore_(writtenBefore)
    {
    }

    bool ReadFrame(uint64_t index, uint8_t* frame) override
    {
        const int asked = frames_++;
        if (asked == run_.writeAtFrame)
            logger_.Write(run_.writesDuring);
        if (run_.stopAtFrame >= 0 && asked >= run_.stopAtFrame) {
            failed_ = true;
            return false;
        }
        logger_.Frame(index, frame);
        const uint64_t perFrame = kModelFrameSize / 16;
        for (uint64_t slot = index * perFrame; slot < (index + 1) * perFrame; ++slot) {
            const int record = logger_.Slots()[slot];
            if (record >= 0 && record < writtenBefore_ && Covered(slot))
                readIntact_.push_back(record);
        }
        return true;
    }
    bool ReadPointers(JournalPointers& pointers) override
    {
        const int look = looks_++;
        if (run_.looksFailFrom >= 0 && look >= run_.looksFailFrom) {
            failed_ = true;
            return false;
        }
        pointers = logger_.Pointers();
        return true;
    }
    void Progress(int, int) override {}

    const std::vector<int>& ReadIntact() const { return readIntact_; }
    bool Failed() const { return failed_; }

private:
    bool Covered(uint64_t slot) const
    {
        return std::any_of(plan_.passes.begin(), plan_.passes.end(),
                           [slot](const JournalPass& pass) { return slot >= pass.start && slot < pass.end; });
    }

    ModelLogger& logger_;
    const Schedule& run_;
    const JournalPlan& plan_;
    int writtenBefore_;
    int frames_ = 0;
    int looks_ = 0;
    std::vector<int> readIntact_;
    bool failed_ = false;
};

// Records by their numbers.
class RecordSet {
public:
    bool Has(int record) const { return size_t(record) < in_.size() && in_[size_t(record)]; }
    // Whether it was not in the set.
    bool Add(int record)
    {
        if (size_t(record) >= in_.size())
            in_.resize(size_t(record) + 1, false);
        const bool added = !in_[size_t(record)];
        in_[size_t(record)] = true;
        return added;
    }

private:
    std::vector<bool> in_;
};

// The archiver: the stored position and records, and what its clears took.
struct Model {
    explicit Model(Sim::FullRing kind, uint32_t capacity, int rotationCount = 0)
        : kind(kind), logger(kind, capacity, rotationCount)
    {
    }

    Sim::FullRing kind;
    ModelLogger logger;
    JournalPointers stored;
    // The stored position is the start of a session that had written nothing.
    bool storedAtEmptyStart = false;
    RecordSet records;
    std::vector<int> order;  // the records in the order stored
    RecordSet clearedByArchiver;
};

// Runs one run on the model; the faults found go to `faults`.
void Step(Model& m, const Schedule& run, std::vector<std::string>& faults)
{
    const uint64_t ringEnd = m.logger.Capacity();
    if (run.clearedByAnother)
        m.logger.Clear();
    m.logger.Write(run.writesBefore);

    const JournalPointers start = m.logger.Pointers();
    const int writtenBefore = m.logger.Written();
    const uint64_t sessionRecords = m.logger.WrittenInSession();
    const std::vector<int> slotsAtStart = m.logger.Slots();
    JournalPlan plan = PlanJournalRead(m.stored, start, ringEnd);
    plan.erasedEndsOlder = !run.clearAfterRead;
    ModelSource source(m.logger, run, plan, writtenBefore);
    JournalRecords read;
    const JournalReadResult result = ReadJournal(plan, start, ringEnd, kModelFrameSize, source, read);

    // What it handed over, older passes first.
    std::vector<int> older;
    std::vector<int> newer;
    for (size_t i = 0; i < read.intTags.size(); ++i)
        (i < result.older.intTags ? older : newer).push_back(read.intTags[i].Value);
    for (int record : older) {
        if (record >= writtenBefore)
            faults.push_back("record " + std::to_string(record) + " written during the read was handed over");
    }
    bool sameSession = true;
    for (int record : older)
        sameSession = sameSession && m.logger.SessionOf(record) == start.sessionID;
    if (sameSession && !std::is_sorted(older.begin(), older.end()))
        faults.push_back("an older pass of one session handed over its records out of order");
    for (size_t i = 0; i < newer.size(); ++i) {
        if (newer[i] >= writtenBefore)
            faults.push_back("record " + std::to_string(newer[i]) + " written during the read was handed over");
        if ((i > 0 && newer[i] <= newer[i - 1]) ||
            (!older.empty() && newer[i] <= *std::max_element(older.begin(), older.end())))
            faults.push_back("record " + std::to_string(newer[i]) + " handed over out of order");
    }
    // Stored as the archiver stores them into a local database (StoredBefore.h):
    // of older passes those not stored yet; the others all, as no run here
    // leaves its outcome unknown.
    for (int record : older) {
        if (m.records.Add(record))
            m.order.push_back(record);
    }
    for (size_t i = 0; i < newer.size(); ++i) {
        if (!m.records.Add(newer[i]))
            faults.push_back("record " + std::to_string(newer[i]) + " stored twice");
        m.order.push_back(newer[i]);
    }
    const JournalPointers before = m.stored;
    m.stored = {uint32_t(result.next.position), result.next.rotationCount, plan.done.sessionID};
    if (result.completed && !(m.stored == start))
        faults.push_back("a complete read stored another position than the logger's");

    // The case the README tells of: the whole first lap of a session read
    // empty, shown as that empty start.
    const bool fullLapReadEmpty =
        m.kind == Sim::FullRing::StartSameCount && m.storedAtEmptyStart && before == start && sessionRecords == ringEnd;
    if (result.completed && !fullLapReadEmpty) {
        // Every record the logger held at the start and still holds.
        const std::vector<int>& now = m.logger.Slots();
        for (size_t slot = 0; slot < now.size(); ++slot) {
            const int record = now[slot];
            if (record >= 0 && record == slotsAtStart[slot] && !m.records.Has(record) &&
                !m.clearedByArchiver.Has(record))
                faults.push_back("record " + std::to_string(record) + " held by the logger was not read");
        }
    }
    m.storedAtEmptyStart = (m.stored == before && m.storedAtEmptyStart) || (result.completed && sessionRecords == 0);
    if (!source.Failed()) {
        const std::vector<int>& now = m.logger.Slots();
        for (int record : source.ReadIntact()) {
            if (!m.records.Has(record) && !m.clearedByArchiver.Has(record) &&
                std::find(now.begin(), now.end(), record) == now.end())
                faults.push_back("record " + std::to_string(record) + " read intact was left to a run that cannot read it");
        }
    }

    if (run.clearAfterRead && result.completed && m.logger.Pointers() == m.stored) {
        if (!fullLapReadEmpty) {
            for (int record : m.logger.Journal()) {
                if (!m.records.Has(record))
                    faults.push_back("record " + std::to_string(record) + " cleared unread");
            }
        }
        for (int record : m.logger.Journal())
            m.clearedByArchiver.Add(record);
        m.logger.Clear();
        const JournalPointers cleared = m.logger.Pointers();
        m.stored = {0, cleared.rotationCount, cleared.sessionID};
        m.storedAtEmptyStart = true;
    }
}

// Runs every sequence of `depth` runs made of `choices` on a fresh model of
// each kind; the first fault found is reported with its sequence.
class Search {
public:
    Search(uint32_t capacity, std::vector<Schedule> choices) : capacity_(capacity), choices_(std::move(choices)) {}

    void Exhaust(Sim::FullRing kind, int depth)
    {
        std::vector<Schedule> runs;
        Walk(Model(kind, capacity_), runs, depth);
    }
    void Sample(Sim::FullRing kind, int rotationCount, int sequences, int length, unsigned seed)
    {
        std::mt19937 random(seed);
        for (int s = 0; s < sequences && firstFault_.empty(); ++s) {
            Model model(kind, capacity_, rotationCount);
            std::vector<Schedule> runs;
            for (int r = 0; r < length && firstFault_.empty(); ++r) {
                runs.push_back(choices_[random() % choices_.size()]);
                Check(model, runs);
            }
        }
    }
    const std::string& FirstFault() const { return firstFault_; }
    long Reads() const { return reads_; }

private:
    void Walk(const Model& model, std::vector<Schedule>& runs, int depth)
    {
        if (depth == 0 || !firstFault_.empty())
            return;
        for (const Schedule& run : choices_) {
            Model next = model;
            runs.push_back(run);
            Check(next, runs);
            Walk(next, runs, depth - 1);
            runs.pop_back();
        }
    }
    void Check(Model& model, const std::vector<Schedule>& runs)
    {
        std::vector<std::string> faults;
        Step(model, runs.back(), faults);
        ++reads_;
        if (!faults.empty() && firstFault_.empty())
            firstFault_ = faults.front() + " after " + Describe(runs);
    }

    uint32_t capacity_;
    std::vector<Schedule> choices_;
    std::string firstFault_;
    long reads_ = 0;
};

// Writes between runs of nothing to more than a lap, a read that stops at any
// of its frames (a whole ring starting within a frame takes one more) or not
// at all, and a clear after reading or none.
std::vector<Schedule> WritesStopsAndClears(int capacity)
{
    std::vector<Schedule> choices;
    for (int writes = 0; writes <= capacity + 1; ++writes) {
        for (int stop = -1; stop <= capacity / 2; ++stop) {
            for (bool clear : {false, true}) {
                Schedule run;
                run.writesBefore = writes;
                run.stopAtFrame = stop;
                run.clearAfterRead = clear;
                choices.push_back(run);
            }
        }
    }
    return choices;
}

class JournalReadModel : public ::testing::TestWithParam<Sim::FullRing> {};

// Every sequence of three runs on a ring of four records.
TEST_P(JournalReadModel, NoStopClearsARecordUnread)
{
    Search search(4, WritesStopsAndClears(4));
    search.Exhaust(GetParam(), kExhaustedRuns);
    EXPECT_EQ(search.FirstFault(), "") << search.Reads() << " reads";
}

// Besides, records written while frames are read, looks that fail, clears by
// another program, on a ring of eight records, near the rotation count's
// ends too: random sequences of twelve runs.
TEST_P(JournalReadModel, WritesWhileTheFramesAreReadAreNeitherHandedOverNorLost)
{
    std::vector<Schedule> choices;
    for (const Schedule& base : WritesStopsAndClears(8)) {
        for (int during : {0, 1, 3, 7}) {
            for (int atFrame : {0, 1, 3}) {
                for (int looksFail : {-1, 0, 1}) {
                    for (bool another : {false, true}) {
                        Schedule run = base;
                        run.writesDuring = during;
                        run.writeAtFrame = atFrame;
                        run.looksFailFrom = looksFail;
                        run.clearedByAnother = another;
                        choices.push_back(run);
                    }
                }
            }
        }
    }
    Search search(8, choices);
    unsigned seed = 61;
    for (int rotationCount : {0, INT_MAX - 1, -1})
        search.Sample(GetParam(), rotationCount, kSampledSequences, 12, seed++);
    EXPECT_EQ(search.FirstFault(), "") << search.Reads() << " reads";
}

INSTANTIATE_TEST_SUITE_P(Journal, JournalReadModel,
                         ::testing::Values(Sim::FullRing::LastSlot, Sim::FullRing::StartSameCount,
                                           Sim::FullRing::StartNextCount),
                         [](const ::testing::TestParamInfo<Sim::FullRing>& info) {
                             return std::string(kModelKindNames[int(info.param)]);
                         });

}  // namespace
