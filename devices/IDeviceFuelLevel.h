#pragma once
// Fuel-level measurement of a logger: switched on and off (bit 0), the measured
// quantity (integer 90), a second measured value (integer 92), a setting
// (integer 91) and the level table in page 0x5000001. Shaped for channels, it
// has exactly one: channel arguments are not used. Getters give 0 (GetInt91
// -1) when the read fails or the tag is absent; writes report nothing (see
// GetLastStatus) unless they return a flag.

#include <cstdint>

#include "devices/DeviceOption.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

enum enFuelLevelState { flsOFF = 0, flsON = 1 };

// The level table: bytes 0 to 259 of page 0x5000001, every field signed 32-bit
// little-endian, in this order.
struct LevelTable {
    int32_t pLOF;      // points in use, 0 to 32
    int32_t vLOF[32];  // first value of each point
    int32_t fLOF[32];  // second value of each point
};
static_assert(sizeof(LevelTable) == 260, "the page carries the table without padding");

const int kMaxLevelPoints = 32;

class LINKORA_API IDeviceFuelLevel : public virtual Common::IRef, public virtual IDeviceOption {
public:
    // 1, without asking the device.
    virtual int GetChannelCount() = 0;
    // flsON switches the measurement on; any other value switches it off.
    virtual void SetState(int channel, enFuelLevelState state) = 0;
    virtual enFuelLevelState GetState(int channel) = 0;
    virtual int GetInt90(int channel) = 0;
    virtual int GetInt92(int channel) = 0;
    // Whether the device accepted the table. A point count outside 0 to 32 is
    // refused without a request.
    virtual bool SetLevelTable(int channel, const LevelTable& table) = 0;
    // Whether the device has the table; after a failed read, or when the
    // device's point count lies outside 0 to 32, false and the table zeroed.
    virtual bool GetLevelTable(int channel, LevelTable& table) = 0;
    // Only positive values are written.
    virtual void SetInt91(int value) = 0;
    virtual int GetInt91() = 0;
    // Asks nothing: the one channel is always selected.
    virtual void SelectChannel(int channel) = 0;
    virtual unsigned char GetLastStatus() = 0;

protected:
    ~IDeviceFuelLevel() = default;
};

}  // namespace Linkora
