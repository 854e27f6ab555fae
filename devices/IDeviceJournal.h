#pragma once
// The logger's journal: a ring of 16-byte records in its data flash, read from
// where the last read stopped and parsed into the shared record types.
//
// A read position counts records from the start of the data flash. The caller
// keeps the position, rotation count and session number between reads (the
// archiver stores them per device in the database).

#include <atomic>
#include <vector>

#include "common/CommonData.h"
#include "devices/DeviceOption.h"
#include "devices/JournalCounts.h"
#include "devices/LinkoraApi.h"
#include "devices/Progress.h"

namespace Linkora {

// What ClearJournalAt found and did.
struct JournalClear {
    enum Outcome {
        // The journal ended at the position and was cleared.
        cleared,
        // The journal does not end at the position: not cleared.
        recordsLeft,
        // The journal's end could not be read: not cleared.
        endUnknown,
        // The command was refused, or its reply lost and the session number
        // does not show it carried out.
        notCleared,
    };
    Outcome outcome = endUnknown;
    // recordsLeft: the ring positions a read from the position would cover
    // (erased ones included), -1 when they cannot be counted.
    int unread = -1;
    // cleared: where the cleared journal starts, for the next read to go on
    // from: the start of the ring, in the session the clear began; `startRead`
    // tells whether the rotation count and session number could be read after
    // the clear, else they are those from before.
    int framePtr = 0;
    int rotationCount = 0;
    int sessionID = 0;
    bool startRead = false;
};

class LINKORA_API IDeviceJournal : public virtual Common::IRef,
                                   public virtual IProgressCaller,
                                   public virtual IDeviceOption {
public:
    // Reads the records written since (framePtr, rotationCount, sessionID),
    // the values stored after the previous read, and puts the values to store
    // now into them. Progress is reported once per frame.
    //
    // True when every record up to the device's write pointer was read. False
    // with the three values unchanged and no records when the device's
    // pointers or geometry cannot be read. False after a failed frame read,
    // with the records read before it and the values that make the next read
    // start at the first record not handed over: never past a record not read,
    // never back before one handed over.
    //
    // The records come in the ring's order from the oldest slot read: the
    // order written, but what a journal started again left in the flash. The
    // pointers are read again after the frames (and between them while the
    // device writes near the slots read, and every 64 frames): a slot the
    // device wrote before it was read is not handed over, as it holds a record
    // newer than those read after it; the next read goes on from the values
    // stored and reads what it holds then. The frames of slots the device
    // reached between two readings are read again: a slot that changed was
    // read intact and is handed over. When the last
    // reading of the pointers fails, the read ends as after a failed frame
    // read, before the slots read since the one before.
    virtual bool Read(int& framePtr, int& rotationCount, int& sessionID, bool splitFrames) = 0;

    // How many of the last Read's records of each kind, the first ones, come
    // from the older lap: what the ring held past its write pointer when the
    // whole ring was read, or the rest of the older lap after one wrap. An
    // earlier read may have handed them over already: what a journal started
    // again left in the flash, or a read that stopped within them.
    virtual void GetOlderRecordCounts(JournalCounts& counts) = 0;

    // Copies of the last Read's records, each kind in the order read.
    virtual void GetGPSData(std::vector<CommonData::GPSData>& records) = 0;
    virtual void GetSysData(std::vector<CommonData::SysData>& records) = 0;
    virtual void GetDieselData(std::vector<CommonData::DieselData>& records) = 0;
    virtual void GetBitTags(std::vector<CommonData::BitTag>& records) = 0;
    virtual void GetByteTags(std::vector<CommonData::ByteTag>& records) = 0;
    virtual void GetIntTags(std::vector<CommonData::IntTag>& records) = 0;
    virtual void GetFloatTags(std::vector<CommonData::FloatTag>& records) = 0;

    // Integer tag 1: the last record written; 0 when unreadable.
    virtual int GetFramePtr() = 0;
    // Integer tag 5: how often the ring wrapped; 0 when unreadable.
    virtual int GetRotationCount() = 0;
    // Byte tag 4 := 1, sent once; whether the device accepted it. When the
    // reply is lost, the session number (integer tag 11, which a clear moves
    // on) tells whether the journal was cleared; false when that cannot be
    // told.
    virtual bool ClearJournal() = 0;
    // Integer tag 11; 0 when unreadable.
    virtual int GetSessionID() = 0;
    // Bit tag 10.
    virtual void SetJournalOn(bool on) = 0;
    // Bit tag 10; false when absent or unreadable.
    virtual bool IsJournalOn() = 0;
    virtual int GetLastStatus() = 0;

    // Makes the journal's later requests give up once `*stop` holds true,
    // after the attempt in progress (StopScope): a Read ends as after a failed
    // frame read. Null: they run to their end. The flag must outlive the
    // journal's use.
    virtual void SetStopFlag(const std::atomic<bool>* stop) = 0;

    // Whether a clear follows the later Reads. An erased slot past the write
    // pointer ends what the ring holds there, as a logger fills an erased ring
    // from its start, and a Read of a ring never read costs the frames that
    // hold records; but a restart may leave records past erased slots. A Read
    // that a clear follows reads on past them to the ring's end, so that the
    // clear erases no slot no read looked at. False until set.
    virtual void SetClearFollows(bool clearFollows) = 0;

    // The frame of the data flash whose read failed in the last Read while
    // the device still answered for its pointers after it: -1 when none did.
    virtual int GetFailedFrame() = 0;
    // Later Reads pass over frame `frame` (-1: none), as one that never
    // reads: its records are left out unread, and the read goes on past it.
    // A Read that passed over it returns false, with the values that make
    // the next read go on past what it read; FramePassedOver tells.
    virtual void PassOverFrame(int frame) = 0;
    // Whether the last Read passed over that frame.
    virtual bool FramePassedOver() = 0;
    // How many records the device wrote over before the last Read reached
    // them, lost to every read: those it wrote over while the read went on,
    // and in the session of (framePtr, rotationCount, sessionID) those written
    // since, past a ring's worth. 0 when the device shows another session
    // than the values name: what it wrote over is not known then.
    virtual int GetWrittenOverCount() = 0;

    // The ring positions a Read from (framePtr, rotationCount, sessionID)
    // would cover now, erased ones included: 0 when that position is the
    // journal's end. -1 when the device's pointers or geometry cannot be read.
    virtual int CountUnread(int framePtr, int rotationCount, int sessionID) = 0;

    // Clears the journal only when it ends at (framePtr, rotationCount,
    // sessionID), the position stored after the last read: the last requests
    // before the command read the journal's end, the write pointer last, so
    // that only what the logger writes while the command itself goes out is
    // cleared unread. The command goes once, as ClearJournal's does.
    virtual JournalClear ClearJournalAt(int framePtr, int rotationCount, int sessionID) = 0;

protected:
    ~IDeviceJournal() = default;
};

}  // namespace Linkora
