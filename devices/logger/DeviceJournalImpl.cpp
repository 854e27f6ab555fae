#include "devices/logger/DeviceJournalImpl.h"

#include <algorithm>
#include <climits>

#include "devices/StopScope.h"
#include "devices/logger/JournalReading.h"

namespace Linkora {

namespace {

const uint32_t kFramePtrTag = 1;
const uint32_t kRotationCountTag = 5;
const uint32_t kSessionTag = 11;
const uint32_t kJournalOnTag = 10;
const uint32_t kCommandByte = 4;
const uint8_t kClearCommand = 1;
// Reads of the pointers that the logger's writes may spoil, in a row.
const int kPointerAttempts = 3;

// The ring positions a read from `stored` would cover, as the int that counts
// travel as.
int RecordsToRead(const JournalPointers& stored, const JournalPointers& device, uint64_t ringEnd)
{
    return int(std::min<uint64_t>(RecordsPlanned(PlanJournalRead(stored, device, ringEnd)), INT_MAX));
}

}  // namespace

int DeviceJournalImpl::GetFramePtr()
{
    auto lock = LockDevice();
    StopScope watch(stop_);
    return Requests().IntOr(kFramePtrTag, 0);
}

int DeviceJournalImpl::GetRotationCount()
{
    auto lock = LockDevice();
    StopScope watch(stop_);
    return Requests().IntOr(kRotationCountTag, 0);
}

int DeviceJournalImpl::GetSessionID()
{
    auto lock = LockDevice();
    StopScope watch(stop_);
    return Requests().IntOr(kSessionTag, 0);
}

bool DeviceJournalImpl::ClearJournal()
{
    auto lock = LockDevice();
    StopScope watch(stop_);
    // A clear starts a new session: the session number tells afterwards
    // whether a clear whose reply was lost took place.
    int session = 0;
    const bool sessionKnown = Requests().ReadInt(kSessionTag, session);
    return SendClear(sessionKnown, session);
}

bool DeviceJournalImpl::SendClear(bool sessionKnown, int session, int* sessionAfter, bool* sessionRead)
{
    bool accepted = false;
    bool answered = false;
    {
        // Sent again after a lost reply, the command would erase what the
        // logger wrote since it carried out the first one.
        SingleAttempts once(Protocol());
        answered = Protocol()->WriteByte(Device()->GetAddress(), kCommandByte, kClearCommand, &accepted);
    }
    if (answered)
        return accepted;
    int now = 0;
    if (!sessionKnown || !Requests().ReadInt(kSessionTag, now))
        return false;
    if (sessionAfter)
        *sessionAfter = now;
    if (sessionRead)
        *sessionRead = true;
    return now != session;
}

int DeviceJournalImpl::CountUnread(int framePtr, int rotationCount, int sessionID)
{
    StopScope watch(stop_);
    Flash flash;
    JournalPointers device;
    if (!Prepare(flash, device))
        return -1;
    JournalPointers stored{uint32_t(framePtr), rotationCount, sessionID};
    return RecordsToRead(stored, device, flash.ringEnd);
}

JournalClear DeviceJournalImpl::ClearJournalAt(int framePtr, int rotationCount, int sessionID)
{
    // Held from the journal's end to the command: no other user of the
    // device comes in between.
    auto lock = LockDevice();
    StopScope watch(stop_);
    JournalClear result;
    const JournalPointers stored{uint32_t(framePtr), rotationCount, sessionID};
    JournalPointers end;
    if (!ReadPointers(end)) {
        result.outcome = JournalClear::endUnknown;
        return result;
    }
    // Anything but the stored position itself means records the clear would
    // take unread: written since the read, or held back by it.
    if (!(end == stored)) {
        result.outcome = JournalClear::recordsLeft;
        Flash flash;
        if (FindDataFlash(flash) && ReadGeometry(flash))
            result.unread = RecordsToRead(stored, end, flash.ringEnd);
        return result;
    }
    int sessionAfter = 0;
    bool sessionRead = false;
    if (!SendClear(true, end.sessionID, &sessionAfter, &sessionRead)) {
        result.outcome = JournalClear::notCleared;
        return result;
    }
    // The cleared journal starts at the start of the ring, in the session the
    // clear began, with the rotation count the logger keeps for it: read at
    // once, as what the logger wrote just before the command may have wrapped
    // the ring (a whole lap of the new session within one request is no
    // logger's pace).
    result.outcome = JournalClear::cleared;
    result.framePtr = 0;
    TagRequests requests = Requests();
    result.startRead = requests.ReadInt(kRotationCountTag, result.rotationCount) &&
                       (sessionRead || requests.ReadInt(kSessionTag, sessionAfter));
    if (!result.startRead) {
        result.rotationCount = end.rotationCount;
        sessionAfter = end.sessionID;
    }
    result.sessionID = sessionAfter;
    return result;
}

void DeviceJournalImpl::SetJournalOn(bool on)
{
    auto lock = LockDevice();
    StopScope watch(stop_);
    Requests().WriteBit(kJournalOnTag, on);
}

bool DeviceJournalImpl::IsJournalOn()
{
    auto lock = LockDevice();
    StopScope watch(stop_);
    return Requests().BitOr(kJournalOnTag, false);
}

bool DeviceJournalImpl::Prepare(Flash& flash, JournalPointers& device)
{
    auto lock = LockDevice();
    return FindDataFlash(flash) && ReadPointers(device) && ReadGeometry(flash);
}

bool DeviceJournalImpl::ReadPointers(JournalPointers& device)
{
    // A pointer that cannot be read is not taken as 0: the read would start
    // over from a wrong place and hand over records a second time.
    //
    // The logger writes on between the requests. The rotation count and the
    // session number are read twice between two reads of the write pointer,
    // which comes last: when neither changed and the pointer did not go back,
    // the ring neither wrapped (a whole lap included) nor started a new
    // session before the second pair, and all of them belong to the pointer
    // read last. Otherwise they are read anew; a wrap comes once a lap. A
    // logger that shows a full ring's write pointer at the ring's start may
    // raise its count only when it writes the start again: the pointer then
    // moves on from the start, not back, and the count read before it may be
    // the older one.
    TagRequests requests = Requests();
    for (int attempt = 0; attempt < kPointerAttempts; ++attempt) {
        int first = 0;
        int last = 0;
        int rotation = 0;
        int session = 0;
        if (!requests.ReadInt(kFramePtrTag, first) || !requests.ReadInt(kRotationCountTag, rotation) ||
            !requests.ReadInt(kSessionTag, session) ||
            !requests.ReadInt(kRotationCountTag, device.rotationCount) ||
            !requests.ReadInt(kSessionTag, device.sessionID) || !requests.ReadInt(kFramePtrTag, last))
            return false;
        // The position after the last record written: 0 while none is.
        const uint32_t before = uint32_t(first) + 1u;
        device.position = uint32_t(last) + 1u;
        const bool leftTheStart = before == 0 && device.position > 0;
        if (device.position >= before && !leftTheStart && rotation == device.rotationCount &&
            session == device.sessionID)
            return true;
    }
    return false;
}

bool DeviceJournalImpl::FindDataFlash(Flash& flash)
{
    flash.option = Device()->GetOption(optDataflash);
    flash.dataFlash = dynamic_cast<IDeviceDataFlash*>(flash.option.Get());
    return flash.dataFlash != nullptr;
}

bool DeviceJournalImpl::ReadGeometry(Flash& flash)
{
    int frameSize = flash.dataFlash->GetFrameSize();
    int frameCount = flash.dataFlash->GetFrameCount();
    if (frameSize < int(kJournalRecordSize) || frameCount <= 0)
        return false;
    flash.frameSize = unsigned(frameSize);
    flash.ringEnd = uint64_t(frameCount) * unsigned(frameSize) / kJournalRecordSize;
    // Positions travel as int.
    return flash.ringEnd <= uint64_t(INT_MAX);
}

bool DeviceJournalImpl::LookAgain(JournalPointers& now)
{
    auto lock = LockDevice();
    return ReadPointers(now);
}

// The device's frames and pointers for ReadJournal.
class DeviceJournalImpl::Source : public JournalSource {
public:
    Source(DeviceJournalImpl& journal, IDeviceDataFlash* dataFlash, bool splitFrames)
        : journal_(journal), dataFlash_(dataFlash), splitFrames_(splitFrames)
    {
    }

    // A slow line takes seconds a frame: whoever stops the read is not kept
    // waiting for the rest.
    bool ReadFrame(uint64_t index, uint8_t* frame) override
    {
        return !StopRequested() && dataFlash_->ReadFrame(unsigned(index), frame, splitFrames_);
    }
    bool ReadPointers(JournalPointers& pointers) override { return !StopRequested() && journal_.LookAgain(pointers); }
    void Progress(int current, int total) override { journal_.EmitProgress(current, total); }

private:
    DeviceJournalImpl& journal_;
    IDeviceDataFlash* dataFlash_;
    bool splitFrames_;
};

bool DeviceJournalImpl::Read(int& framePtr, int& rotationCount, int& sessionID, bool splitFrames)
{
    records_.Clear();
    older_ = JournalCounts();
    failedFrame_ = -1;
    passedOver_ = false;
    writtenOver_ = 0;
    StopScope watch(stop_);
    Flash flash;
    JournalPointers device;
    if (!Prepare(flash, device))
        return false;

    JournalPointers stored{uint32_t(framePtr), rotationCount, sessionID};
    JournalPlan plan = PlanJournalRead(stored, device, flash.ringEnd);
    plan.erasedEndsOlder = !clearFollows_;
    plan.passOver = passOver_;
    Source source(*this, flash.dataFlash, splitFrames);
    const JournalReadResult read = ReadJournal(plan, device, flash.ringEnd, flash.frameSize, source, records_);
    older_ = read.older;
    failedFrame_ = int(read.failedFrame);
    passedOver_ = read.passedOver;
    // In another session the slots may have been erased, or held records
    // stored before.
    if (stored.sessionID == device.sessionID)
        writtenOver_ =
            int(std::min<uint64_t>(read.writtenOver + RecordsLappedOver(stored, device, flash.ringEnd), INT_MAX));
    framePtr = int(read.next.position);
    rotationCount = read.next.rotationCount;
    sessionID = plan.done.sessionID;
    return read.completed && !read.passedOver;
}

}  // namespace Linkora
