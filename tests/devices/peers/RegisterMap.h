#pragma once
// The registers and bits a libmodbus slave serves, set per test, with hooks
// that run when the master wrote a holding register.

#include <modbus/modbus.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "tests/devices/peers/PeerLine.h"

namespace Peers {

class RegisterMap {
public:
    using WriteHook = std::function<void(RegisterMap&, uint16_t value)>;

    // Every table holds addresses 0 to kSize - 1; beyond, libmodbus answers
    // with the exception "illegal data address".
    static const int kSize = 2100;

    RegisterMap();
    ~RegisterMap();
    RegisterMap(const RegisterMap&) = delete;
    RegisterMap& operator=(const RegisterMap&) = delete;

    void SetInput(int address, uint16_t value);
    void SetHolding(int address, uint16_t value);
    // A 32-bit value as two registers, the low 16 bits first.
    void SetInputPair(int address, uint32_t value);
    void SetHoldingPair(int address, uint32_t value);
    void SetCoil(int address, bool on);
    void SetDiscreteInput(int address, bool on);
    uint16_t Input(int address);
    uint16_t Holding(int address);
    bool Coil(int address);

    // Runs after a write of the holding register was applied and before the
    // reply leaves (the map's lock is held, the hook may use the map); an
    // empty hook removes it.
    void OnHoldingWrite(int address, WriteHook hook);

    // libmodbus's answer to `request` (an indication of `length` bytes) into
    // `ctx`'s back-end, and the hooks of what it wrote.
    void Reply(modbus_t* ctx, const uint8_t* request, int length, int headerLength);

private:
    std::recursive_mutex mutex_;
    modbus_mapping_t* mapping_;
    std::map<int, WriteHook> hooks_;
};

}  // namespace Peers
