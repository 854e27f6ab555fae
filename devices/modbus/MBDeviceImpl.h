#pragma once
// A Modbus slave presented as a device: the device operations answered from
// its registers through its own master. Operations a Modbus slave cannot
// perform report kNotSupported.

#include <atomic>
#include <mutex>

#include "common/CloseNotify.h"
#include "common/InterfacePtr.h"
#include "common/HandOverRef.h"
#include "devices/IDevice.h"
#include "devices/IModBusLowLevel.h"
#include "devices/MBSerialInfo.h"

namespace Linkora {

class MBDeviceImpl : public virtual Common::HandOverRef, public virtual IDevice, public CloseNotify<IDevice> {
public:
    // The status of an operation a Modbus slave does not support.
    static const int kNotSupported = -1000;

    MBDeviceImpl(unsigned address, const CommonData::MB_SERIAL_INFO& info);
    ~MBDeviceImpl() noexcept(false) override;

    // The lock of this address: the device and its features hold it around
    // their requests. Recursive, because SendCommand5 calls SendCommand4.
    std::recursive_mutex& Mutex() { return mutex_; }
    IModBusLowLevel* Master() { return master_.Get(); }
    // The unit address on the wire.
    uint8_t Unit() const { return uint8_t(address_ & 0xFF); }

    unsigned GetAddress() override;
    bool ReservedOperation(unsigned) override { return false; }
    unsigned GetModBusAddress() override { return address_; }
    uint8_t GetInfoByte0() override { return InfoByte(1, true); }
    uint8_t GetInfoByte1() override { return InfoByte(1, false); }
    uint8_t GetInfoByte2() override { return InfoByte(2, true); }
    uint8_t GetInfoByte3() override { return InfoByte(2, false); }
    int GetDeviceType() override;
    bool GetBatteryState() override { return NotSupported(); }
    bool ReadDevicePage16(void*) override { return NotSupported(); }
    bool ReadDevicePage1024A(void*) override { return NotSupported(); }
    bool ReadDevicePage512(void*) override { return NotSupported(); }
    bool WriteDevicePage512(const void*) override { return NotSupported(); }
    bool ReadDevicePage1024B(void*) override { return NotSupported(); }
    void DetectCapabilities() override;
    bool IsSupported(unsigned mask) override { return (options_.load() & mask) != 0; }
    IDeviceOption* GetOption(unsigned option) override;
    bool InitializeDevice() override { return NotSupported(); }
    bool SendCommand4() override;
    bool SendCommand5() override;
    int GetLastStatus() override { return status_.load(); }
    void SetStream(IDataStream* stream) override { master_->SetStream(stream); }
    IDataStream* GetStream() override { return master_->GetStream(); }

private:
    using Lock = std::lock_guard<std::recursive_mutex>;

    bool NotSupported()
    {
        status_.store(kNotSupported);
        return false;
    }
    uint8_t InfoByte(uint16_t reg, bool high);
    // Reads the command register until it reads 0, at most ten times.
    bool WaitForIdleCommand();

    const unsigned address_;
    std::atomic<unsigned> options_{0};
    std::atomic<int> status_{0};
    std::recursive_mutex mutex_;
    Common::InterfacePtr<IModBusLowLevel> master_;
};

}  // namespace Linkora
