#pragma once

#include "devices/IDeviceDataFlash.h"
#include "devices/IDeviceJournal.h"
#include "devices/logger/DeviceFeature.h"
#include "devices/logger/JournalRecord.h"
#include "devices/logger/JournalRing.h"

namespace Linkora {

class DeviceJournalImpl : public virtual Common::RefImpl,
                          public virtual ProgressCallerImpl,
                          public virtual IDeviceJournal,
                          private DeviceFeature {
public:
    explicit DeviceJournalImpl(DeviceImpl* device) : DeviceFeature(device) {}

    bool Read(int& framePtr, int& rotationCount, int& sessionID, bool splitFrames) override;
    void GetOlderRecordCounts(JournalCounts& counts) override { counts = older_; }
    void GetGPSData(std::vector<CommonData::GPSData>& records) override { records = records_.gps; }
    void GetSysData(std::vector<CommonData::SysData>& records) override { records = records_.sys; }
    void GetDieselData(std::vector<CommonData::DieselData>& records) override { records = records_.diesel; }
    void GetBitTags(std::vector<CommonData::BitTag>& records) override { records = records_.bitTags; }
    void GetByteTags(std::vector<CommonData::ByteTag>& records) override { records = records_.byteTags; }
    void GetIntTags(std::vector<CommonData::IntTag>& records) override { records = records_.intTags; }
    void GetFloatTags(std::vector<CommonData::FloatTag>& records) override { records = records_.floatTags; }
    int GetFramePtr() override;
    int GetRotationCount() override;
    bool ClearJournal() override;
    int CountUnread(int framePtr, int rotationCount, int sessionID) override;
    JournalClear ClearJournalAt(int framePtr, int rotationCount, int sessionID) override;
    int GetSessionID() override;
    void SetJournalOn(bool on) override;
    bool IsJournalOn() override;
    int GetLastStatus() override { return LastStatus(); }
    void SetStopFlag(const std::atomic<bool>* stop) override { stop_ = stop; }
    void SetClearFollows(bool clearFollows) override { clearFollows_ = clearFollows; }
    int GetFailedFrame() override { return failedFrame_; }
    void PassOverFrame(int frame) override { passOver_ = frame; }
    bool FramePassedOver() override { return passedOver_; }
    int GetWrittenOverCount() override { return writtenOver_; }

private:
    // The data flash and its geometry.
    struct Flash {
        Common::InterfacePtr<IDeviceOption> option;
        IDeviceDataFlash* dataFlash = nullptr;
        unsigned frameSize = 0;
        uint64_t ringEnd = 0;  // records the flash holds
    };

    // Under the device lock: the data flash, its geometry and the device's
    // pointers. False when any of them cannot be had.
    bool Prepare(Flash& flash, JournalPointers& device);
    bool FindDataFlash(Flash& flash);
    bool ReadGeometry(Flash& flash);
    // The device's pointers as they stood at one moment.
    bool ReadPointers(JournalPointers& device);
    // Sends the clear command once; whether the logger cleared, as far as
    // can be told. `session` is the session number read before; when the
    // reply is lost the session number is read again, and handed out.
    bool SendClear(bool sessionKnown, int session, int* sessionAfter = nullptr, bool* sessionRead = nullptr);
    // The pointers again, under the device lock; false when they cannot be had.
    bool LookAgain(JournalPointers& now);
    class Source;

    JournalRecords records_;
    JournalCounts older_;
    const std::atomic<bool>* stop_ = nullptr;
    bool clearFollows_ = false;
    int failedFrame_ = -1;
    int passOver_ = -1;
    bool passedOver_ = false;
    int writtenOver_ = 0;
};

}  // namespace Linkora
