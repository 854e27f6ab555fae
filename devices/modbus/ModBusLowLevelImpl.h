#pragma once
// The Modbus master: frames one request, sends it, receives and checks the
// reply. Its callers serialise requests (the device lock, the stream's probe).

#include <vector>

#include "common/InterfacePtr.h"
#include "common/Ref.h"
#include "devices/IModBusLowLevel.h"
#include "devices/MBSerialInfo.h"

namespace Linkora {

class ModBusLowLevelImpl : public virtual Common::RefImpl, public virtual IModBusLowLevel {
public:
    ModBusLowLevelImpl();

    void SetStream(IDataStream* stream) override { stream_ = stream; }
    IDataStream* GetStream() override { return stream_.Get(); }

    int ReadInputRegister(uint8_t unit, uint16_t address, short* value) override;
    int ReadInputInt(uint8_t unit, uint16_t address, int* value) override;
    int ReadInputFloat(uint8_t unit, uint16_t address, float* value) override;
    int ReadInputRegisters(uint8_t unit, uint16_t address, uint16_t count, std::vector<short>& values) override;
    int ReadInputInts(uint8_t unit, uint16_t address, uint16_t count, std::vector<int>& values) override;
    int ReadInputFloats(uint8_t unit, uint16_t address, uint16_t count, std::vector<float>& values) override;
    int ReadHoldingRegister(uint8_t unit, uint16_t address, short* value) override;
    int ReadHoldingInt(uint8_t unit, uint16_t address, int* value) override;
    int ReadHoldingFloat(uint8_t unit, uint16_t address, float* value) override;
    int ReadHoldingRegisters(uint8_t unit, uint16_t address, uint16_t count, std::vector<short>& values) override;
    int ReadHoldingInts(uint8_t unit, uint16_t address, uint16_t count, std::vector<int>& values) override;
    int ReadHoldingFloats(uint8_t unit, uint16_t address, uint16_t count, std::vector<float>& values) override;
    int WriteHoldingRegister(uint8_t unit, uint16_t address, short value) override;
    int WriteHoldingInt(uint8_t unit, uint16_t address, int value) override;
    int WriteHoldingFloat(uint8_t unit, uint16_t address, float value) override;
    int WriteHoldingRegisters(uint8_t unit, uint16_t address, uint16_t count, const std::vector<short>& values) override;
    int WriteHoldingInts(uint8_t unit, uint16_t address, uint16_t count, const std::vector<int>& values) override;
    int WriteHoldingFloats(uint8_t unit, uint16_t address, uint16_t count, const std::vector<float>& values) override;
    int ReadDiscreteInputs(uint8_t unit, uint16_t address, uint16_t count, std::vector<bool>& bits) override;
    int ReadCoils(uint8_t unit, uint16_t address, uint16_t count, std::vector<bool>& bits) override;
    int WriteCoil(uint8_t unit, uint16_t address, bool on) override;
    int WriteCoils(uint8_t unit, uint16_t address, uint16_t count, const std::vector<bool>& bits) override;

    int GetFrameTimeout() override { return info_.frameTimeout; }
    void SetFrameTimeout(int milliseconds) override { info_.frameTimeout = milliseconds; }
    int GetPollInterval() override { return info_.pollInterval; }
    void SetPollInterval(int milliseconds) override { info_.pollInterval = milliseconds; }
    int GetReplyTimeout() override { return info_.replyTimeout; }
    void SetReplyTimeout(int seconds) override { info_.replyTimeout = seconds; }
    int GetMode() override { return info_.mode; }
    int SetMode(int mode) override;

private:
    // Sends the request PDU and receives the reply's PDU into `reply`
    // (kMaxPdu bytes); returns its length or a status.
    int Exchange(uint8_t unit, const uint8_t* request, int requestLength, int expectedPdu, uint8_t* reply);
    // Register reads and writes as raw 16-bit words.
    int ReadWords(uint8_t code, uint8_t unit, uint16_t address, int count, std::vector<uint16_t>& words);
    // `count` values of two registers each (one for shorts).
    template <class T>
    int ReadAs(uint8_t code, uint8_t unit, uint16_t address, uint16_t count, std::vector<T>& values);
    // Sends a write request; the reply must echo `address` and `echo` (the
    // value written, or the count). A negative `requestLength` is a status.
    int ExchangeWrite(uint8_t code, uint8_t unit, const uint8_t* request, int requestLength, uint16_t address,
                      uint16_t echo);
    int WriteWords(uint8_t unit, uint16_t address, const std::vector<uint16_t>& words);
    // The first `count` values (the vector must hold them) as registers.
    template <class T>
    int WriteAs(uint8_t unit, uint16_t address, uint16_t count, const std::vector<T>& values);
    int WriteSingle(uint8_t code, uint8_t unit, uint16_t address, uint16_t value);
    int ReadBits(uint8_t code, uint8_t unit, uint16_t address, uint16_t count, std::vector<bool>& bits);

    Common::InterfacePtr<IDataStream> stream_;
    CommonData::MB_SERIAL_INFO info_;
};

}  // namespace Linkora
