#include "devices/logger/JournalSlots.h"

#include <algorithm>
#include <cstdint>

namespace Linkora {

namespace {

const int64_t kUnknown = INT64_MAX;
// A read that fails without a last look hands over what was read up to the
// look before: one every so many frames bounds what it reads again.
const uint64_t kFramesBetweenLooks = 64;

}  // namespace

JournalSlots::JournalSlots(const JournalPlan& plan, const JournalPointers& start, uint64_t ringEnd, uint64_t perFrame)
    : start_(start), ringEnd_(ringEnd), perFrame_(perFrame), erasedEndsOlder_(plan.erasedEndsOlder)
{
    uint64_t first = 0;
    for (const JournalPass& pass : plan.passes) {
        if (pass.start < pass.end) {
            first = pass.start;
            break;
        }
    }
    for (const JournalPass& pass : plan.passes)
        spans_.push_back({pass, ringEnd == 0 ? 0 : (pass.start % ringEnd + ringEnd - first) % ringEnd, pass.end});
    ahead_ = ringEnd == 0 ? 0 : (first + ringEnd - start.position % ringEnd) % ringEnd;
    logger_ = -int64_t(ahead_);
}

bool JournalSlots::Erased(const uint8_t* record)
{
    return std::all_of(record, record + kRecordBytes, [](uint8_t byte) { return byte == 0xFF; });
}

uint64_t JournalSlots::Keep(size_t pass, uint64_t from, uint64_t to, const uint8_t* records)
{
    Span& span = spans_[pass];
    uint64_t count = to - from;
    if (span.pass.older && erasedEndsOlder_) {
        for (uint64_t i = 0; i < count; ++i) {
            if (Erased(records + i * kRecordBytes)) {
                count = i;
                span.end = from + i;
                break;
            }
        }
    }
    if (count > 0) {
        runs_.push_back({pass, from, count, records_.size(), span.offset + (from - span.pass.start)});
        records_.insert(records_.end(), records, records + count * kRecordBytes);
        readEnd_ = span.offset + (from - span.pass.start) + count;
    }
    return count;
}

void JournalSlots::Stop(size_t pass, uint64_t slot)
{
    stopped_ = true;
    stopOffset_ = spans_[pass].offset + (slot - spans_[pass].pass.start);
}

void JournalSlots::PassOver(size_t pass, uint64_t from, uint64_t to)
{
    const uint64_t offset = spans_[pass].offset + (from - spans_[pass].pass.start);
    LeaveOut(offset, offset + (to - from));
    readEnd_ = offset + (to - from);
}

bool JournalSlots::WantsLook() const
{
    if (!Unjudged() || logger_ == kUnknown)
        return false;
    // A logger more than a frame behind the reader at the last look falls
    // further behind, as it writes slower than frames are read; the look
    // after the read tells whether it did.
    return logger_ >= int64_t(lookedAt_) - int64_t(perFrame_) ||
           readEnd_ - lookedAt_ >= kFramesBetweenLooks * perFrame_;
}

void JournalSlots::Look(const JournalPointers& now)
{
    const int64_t written = RecordsWrittenBetween(start_, now, ringEnd_);
    const int64_t logger = written < 0 || logger_ == kUnknown ? kUnknown : std::max(logger_, written - int64_t(ahead_));
    tellFrom_ = tellTo_ = 0;
    if (logger == kUnknown) {
        // Where the logger went cannot be told: any slot read since the last
        // look may hold a newer record.
        LeaveOut(judged_, readEnd_);
    } else {
        const auto within = [&](int64_t offset) {
            return std::min(readEnd_, uint64_t(std::max(offset, int64_t(judged_))));
        };
        // Written by the last look, read after it: newer records.
        const uint64_t writtenBefore = within(logger_);
        LeaveOut(judged_, writtenBefore);
        writtenBeforeRead_ += writtenBefore - judged_;
        // Reached since: written before or after they were read.
        tellFrom_ = writtenBefore;
        tellTo_ = within(logger);
    }
    judged_ = readEnd_;
    logger_ = logger;
    lookedAt_ = readEnd_;
}

std::vector<uint64_t> JournalSlots::FramesToReadAgain() const
{
    std::vector<uint64_t> frames;
    ForEachToTell([&](const Run& run, uint64_t i) {
        const uint64_t frame = (run.from + i) / perFrame_;
        if (frames.empty() || frames.back() != frame)
            frames.push_back(frame);
    });
    return frames;
}

void JournalSlots::ReadAgain(uint64_t index, const uint8_t* frame)
{
    ForEachToTell([&](const Run& run, uint64_t i) {
        const uint64_t slot = run.from + i;
        if (slot / perFrame_ != index)
            return;
        const uint8_t* now = frame + (slot - index * perFrame_) * kRecordBytes;
        if (std::equal(now, now + kRecordBytes, &records_[run.index + i * kRecordBytes])) {
            LeaveOut(run.offset + i, run.offset + i + 1);
            ++writtenBeforeRead_;
        }
    });
}

void JournalSlots::ReadAgainFailed(uint64_t index)
{
    uint64_t first = tellTo_;
    ForEachToTell([&](const Run& run, uint64_t i) {
        if ((run.from + i) / perFrame_ == index)
            first = std::min(first, run.offset + i);
    });
    if (!stopped_ || first < stopOffset_)
        stopOffset_ = first;
    stopped_ = true;
}

void JournalSlots::LeaveOut(uint64_t from, uint64_t to)
{
    if (from >= to)
        return;
    if (!writtenOver_.empty() && writtenOver_.back().second == from)
        writtenOver_.back().second = to;
    else
        writtenOver_.emplace_back(from, to);
}

void JournalSlots::LastLookFailed()
{
    stopped_ = true;
    stopOffset_ = judged_;
}

bool JournalSlots::WrittenOver(uint64_t offset) const
{
    return std::any_of(writtenOver_.begin(), writtenOver_.end(), [offset](const std::pair<uint64_t, uint64_t>& range) {
        return offset >= range.first && offset < range.second;
    });
}

JournalPlace JournalSlots::Place(uint64_t offset) const
{
    for (size_t i = 0; i < spans_.size(); ++i) {
        const Span& span = spans_[i];
        if (span.pass.start >= span.pass.end)
            continue;
        if (offset < span.offset + (span.end - span.pass.start))
            return {span.pass.start + (offset - span.offset), span.pass.rotationCount};
        if (offset < span.offset + (span.pass.end - span.pass.start)) {
            // Past an erased slot of an older pass nothing lies: the read
            // goes on where the next pass starts.
            for (size_t next = i + 1; next < spans_.size(); ++next) {
                if (spans_[next].pass.start < spans_[next].pass.end)
                    return {spans_[next].pass.start, spans_[next].pass.rotationCount};
            }
            return {span.end, span.pass.rotationCount};
        }
    }
    // Not reached: a read stops within its passes.
    return spans_.empty() ? JournalPlace{} : JournalPlace{spans_.back().pass.end, spans_.back().pass.rotationCount};
}

}  // namespace Linkora
