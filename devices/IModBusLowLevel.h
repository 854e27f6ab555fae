#pragma once
// A Modbus master on one stream: one request per operation, no retries.
// Operations return 0 (a byte count for bit reads) or a negative status
// (ModbusStatus); a failed operation leaves its outputs untouched. 32-bit
// values occupy two registers, the low 16 bits first.

#include <cstdint>
#include <vector>

#include "common/Ref.h"
#include "devices/IDataStream.h"
#include "devices/LinkoraApi.h"
#include "devices/ModbusStatus.h"

namespace Linkora {

class LINKORA_API IModBusLowLevel : public virtual Common::IRef {
public:
    virtual void SetStream(IDataStream* stream) = 0;
    virtual IDataStream* GetStream() = 0;

    virtual int ReadInputRegister(uint8_t unit, uint16_t address, short* value) = 0;
    virtual int ReadInputInt(uint8_t unit, uint16_t address, int* value) = 0;
    virtual int ReadInputFloat(uint8_t unit, uint16_t address, float* value) = 0;
    virtual int ReadInputRegisters(uint8_t unit, uint16_t address, uint16_t count, std::vector<short>& values) = 0;
    virtual int ReadInputInts(uint8_t unit, uint16_t address, uint16_t count, std::vector<int>& values) = 0;
    virtual int ReadInputFloats(uint8_t unit, uint16_t address, uint16_t count, std::vector<float>& values) = 0;
    virtual int ReadHoldingRegister(uint8_t unit, uint16_t address, short* value) = 0;
    virtual int ReadHoldingInt(uint8_t unit, uint16_t address, int* value) = 0;
    virtual int ReadHoldingFloat(uint8_t unit, uint16_t address, float* value) = 0;
    virtual int ReadHoldingRegisters(uint8_t unit, uint16_t address, uint16_t count, std::vector<short>& values) = 0;
    virtual int ReadHoldingInts(uint8_t unit, uint16_t address, uint16_t count, std::vector<int>& values) = 0;
    virtual int ReadHoldingFloats(uint8_t unit, uint16_t address, uint16_t count, std::vector<float>& values) = 0;
    virtual int WriteHoldingRegister(uint8_t unit, uint16_t address, short value) = 0;
    virtual int WriteHoldingInt(uint8_t unit, uint16_t address, int value) = 0;
    virtual int WriteHoldingFloat(uint8_t unit, uint16_t address, float value) = 0;
    virtual int WriteHoldingRegisters(uint8_t unit, uint16_t address, uint16_t count,
                                      const std::vector<short>& values) = 0;
    virtual int WriteHoldingInts(uint8_t unit, uint16_t address, uint16_t count, const std::vector<int>& values) = 0;
    virtual int WriteHoldingFloats(uint8_t unit, uint16_t address, uint16_t count,
                                   const std::vector<float>& values) = 0;
    virtual int ReadDiscreteInputs(uint8_t unit, uint16_t address, uint16_t count, std::vector<bool>& bits) = 0;
    virtual int ReadCoils(uint8_t unit, uint16_t address, uint16_t count, std::vector<bool>& bits) = 0;
    virtual int WriteCoil(uint8_t unit, uint16_t address, bool on) = 0;
    virtual int WriteCoils(uint8_t unit, uint16_t address, uint16_t count, const std::vector<bool>& bits) = 0;

    virtual int GetFrameTimeout() = 0;
    virtual void SetFrameTimeout(int milliseconds) = 0;
    virtual int GetPollInterval() = 0;
    virtual void SetPollInterval(int milliseconds) = 0;
    virtual int GetReplyTimeout() = 0;
    virtual void SetReplyTimeout(int seconds) = 0;
    virtual int GetMode() = 0;
    // 0 for RTU, ASCII or TCP; -14 for any other mode, which is not taken.
    virtual int SetMode(int mode) = 0;

protected:
    ~IModBusLowLevel() = default;  // destroyed through Release only
};

}  // namespace Linkora
