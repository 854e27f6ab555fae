#pragma once
// A logger spoken to through the tag protocol.

#include <atomic>
#include <mutex>

#include "common/CloseNotify.h"
#include "common/HandOverRef.h"
#include "common/InterfacePtr.h"
#include "devices/IDevice.h"
#include "devices/ILowLevelTag.h"
#include "devices/tag/LowLevelTagImpl.h"
#include "devices/tag/TagRequests.h"

namespace Linkora {

class DeviceImpl : public virtual Common::HandOverRef, public virtual IDevice, public CloseNotify<IDevice> {
public:
    explicit DeviceImpl(unsigned address);
    ~DeviceImpl() noexcept(false) override;

    // The lock of this address: the device and every feature hold it around
    // their requests. Recursive, because initialisation and the journal call
    // feature operations while holding it.
    std::recursive_mutex& Mutex() { return mutex_; }
    LowLevelTagImpl* Tag() { return tag_.Get(); }
    // Requests at this device's address; hold the lock while using them.
    TagRequests Requests() { return TagRequests(tag_.Get(), GetAddress()); }

    unsigned GetAddress() override { return address_; }
    bool ReservedOperation(unsigned) override;
    unsigned GetModBusAddress() override { return 0; }
    uint8_t GetInfoByte0() override { return InfoByte(0); }
    uint8_t GetInfoByte1() override { return InfoByte(1); }
    uint8_t GetInfoByte2() override { return InfoByte(2); }
    uint8_t GetInfoByte3() override { return InfoByte(3); }
    int GetDeviceType() override;
    bool GetBatteryState() override;
    bool ReadDevicePage16(void* buffer) override;
    bool ReadDevicePage1024A(void* buffer) override;
    bool ReadDevicePage512(void* buffer) override;
    bool WriteDevicePage512(const void* buffer) override;
    bool ReadDevicePage1024B(void* buffer) override;
    // The capability probe; the option mask stays as it was when a tag could
    // not be asked for.
    void DetectCapabilities() override;
    // The same; false when a tag could not be asked for.
    bool ProbeCapabilities();
    bool IsSupported(unsigned mask) override { return (options_.load() & mask) != 0; }
    IDeviceOption* GetOption(unsigned option) override;
    bool InitializeDevice() override;
    bool SendCommand4() override;
    bool SendCommand5() override;
    int GetLastStatus() override;
    void SetStream(IDataStream* stream) override;
    IDataStream* GetStream() override;

private:
    using Lock = std::lock_guard<std::recursive_mutex>;

    uint8_t InfoByte(uint32_t number);
    bool ReadPage(TagType type, uint32_t number, void* buffer);

    const unsigned address_;
    std::atomic<unsigned> options_{0};
    std::recursive_mutex mutex_;
    Common::InterfacePtr<LowLevelTagImpl> tag_;
};

}  // namespace Linkora
