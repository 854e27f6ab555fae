/*
 * Implements a Modbus slave as a device that talks through its own master, created without a
 * stream and given one later. Each request takes the recursive device mutex, and most store the
 * master's result as the last status. DetectCapabilities fills the option mask that GetOption
 * checks before handing out a new feature object. The two-step command uses the command register:
 * wait for 0, write the command, wait for 0 again, then send the follow-up command.
 */
#include "devices/modbus/MBDeviceImpl.h"

#include <thread>

#include "devices/ModBusLowLevelFactory.h"
#include "devices/modbus/MBDeviceFeatures.h"
#include "devices/modbus/ModBusWaits.h"

namespace Linkora {

namespace {

const uint16_t kDeviceTypeInput = 0;
const uint16_t kAddressInput = 3;
const uint16_t kFlowInput = 43;
const uint16_t kTachometerInput = 71;
const uint16_t kCommandRegister = 1000;
// Commands are written to register 1000, and WaitForIdleCommand takes a reading of 0 there as
// idle.
const short kCommand4 = 1;
const short kCommand5 = 2;
const int kCommandReadings = 10;

}  // namespace

MBDeviceImpl::MBDeviceImpl(unsigned address, const CommonData::MB_SERIAL_INFO& info)
    : address_(address), master_(ModBusLowLevelFactory::CreateInstance(info, nullptr))
{
    SetOwner(this);
}

MBDeviceImpl::~MBDeviceImpl() noexcept(false)
{
    NotifyClose();
}

// Under the lock, unlike a logger's: the read writes the status.
unsigned MBDeviceImpl::GetAddress()
{
    Lock lock(mutex_);
    int value = 0;
    status_.store(master_->ReadInputInt(Unit(), kAddressInput, &value));
    return unsigned(value);
}

uint8_t MBDeviceImpl::InfoByte(uint16_t reg, bool high)
{
    Lock lock(mutex_);
    short value = 0;
    status_.store(master_->ReadInputRegister(Unit(), reg, &value));
    uint16_t word = uint16_t(value);
    // Register 1 yields info bytes 0 (high) and 1 (low), and register 2 yields bytes 2 and 3; a
    // word of 0x1234 gives 0x12 high and 0x34 low.
    return uint8_t(high ? word >> 8 : word & 0xFF);
}

int MBDeviceImpl::GetDeviceType()
{
    Lock lock(mutex_);
    short value = 0;
    status_.store(master_->ReadInputRegister(Unit(), kDeviceTypeInput, &value));
    // value starts at 0; the stored status, not the returned value, tells whether the read failed.
    return value;
}

void MBDeviceImpl::DetectCapabilities()
{
    Lock lock(mutex_);
    int pair = 0;
    short word = 0;
    unsigned options = 0;
    if (master_->ReadInputInt(Unit(), kFlowInput, &pair) >= 0)
        options |= optFlowmeter;
    if (master_->ReadInputInt(Unit(), kFlowInput, &pair) >= 0)
        options |= optGrainLevel;
    if (master_->ReadInputRegister(Unit(), kTachometerInput, &word) >= 0)
        options |= optTachometer;
    if (master_->ReadInputInt(Unit(), kFlowInput, &pair) >= 0)
        options |= optCloggedPipeline;
    // Stored once at the end, so IsSupported never sees a half-built mask.
    options_.store(options);
}

IDeviceOption* MBDeviceImpl::GetOption(unsigned option)
{
    if (!IsSupported(option))
        return nullptr;
    // Each call makes a new feature object; an option that CreateModBusFeature does not know also
    // gives null.
    return CreateModBusFeature(this, option);
}

bool MBDeviceImpl::SendCommand4()
{
    Lock lock(mutex_);
    return master_->WriteHoldingRegister(Unit(), kCommandRegister, kCommand4) >= 0;
}

// A failed read never counts as idle: a silent unit is not reported done.
bool MBDeviceImpl::WaitForIdleCommand()
{
    // At most ten readings, with CommandPause after each failed one, so a silent unit costs ten
    // reply time-outs plus ten pauses.
    for (int reading = 0; reading < kCommandReadings; ++reading) {
        short command = -1;
        if (master_->ReadHoldingRegister(Unit(), kCommandRegister, &command) >= 0 && command == 0)
            return true;
        std::this_thread::sleep_for(CommandPause());
    }
    return false;
}

bool MBDeviceImpl::SendCommand5()
{
    Lock lock(mutex_);
    WaitForIdleCommand();  // goes on after ten readings either way
    if (master_->WriteHoldingRegister(Unit(), kCommandRegister, kCommand5) < 0)
        return false;
    // The accepted command must return to 0 before the follow-up is sent; SendCommand4 relocks the
    // recursive mutex already held here.
    if (!WaitForIdleCommand())
        return false;
    return SendCommand4();
}

}  // namespace Linkora
