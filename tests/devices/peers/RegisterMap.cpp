/*
 * Wraps a libmodbus mapping with kSize entries in each of its four tables, guarded by one
 * recursive mutex that the test's setters and the peer's serving thread share. Reply lets
 * libmodbus answer a request, then runs the hooks registered for each holding register it wrote,
 * still holding the lock; the mutex is recursive so a hook can call the setters and getters.
 */
#include "tests/devices/peers/RegisterMap.h"

#include <stdexcept>

namespace Peers {

RegisterMap::RegisterMap() : mapping_(modbus_mapping_new(kSize, kSize, kSize, kSize))
{
    // A failed allocation throws, so the other methods use mapping_ unchecked.
    if (!mapping_)
        throw std::runtime_error("cannot allocate the register map");
}

RegisterMap::~RegisterMap()
{
    modbus_mapping_free(mapping_);
}

void RegisterMap::SetInput(int address, uint16_t value)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Addresses are not checked here; callers keep them within 0 to kSize - 1.
    mapping_->tab_input_registers[address] = value;
}

void RegisterMap::SetHolding(int address, uint16_t value)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    mapping_->tab_registers[address] = value;
}

void RegisterMap::SetInputPair(int address, uint32_t value)
{
    // 0x12345678 puts 0x5678 at address and 0x1234 at address + 1.
    SetInput(address, uint16_t(value & 0xFFFF));
    SetInput(address + 1, uint16_t(value >> 16));
}

void RegisterMap::SetHoldingPair(int address, uint32_t value)
{
    SetHolding(address, uint16_t(value & 0xFFFF));
    SetHolding(address + 1, uint16_t(value >> 16));
}

void RegisterMap::SetCoil(int address, bool on)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    mapping_->tab_bits[address] = on ? 1 : 0;
}

void RegisterMap::SetDiscreteInput(int address, bool on)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    mapping_->tab_input_bits[address] = on ? 1 : 0;
}

uint16_t RegisterMap::Input(int address)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return mapping_->tab_input_registers[address];
}

uint16_t RegisterMap::Holding(int address)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return mapping_->tab_registers[address];
}

bool RegisterMap::Coil(int address)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return mapping_->tab_bits[address] != 0;
}

void RegisterMap::OnHoldingWrite(int address, WriteHook hook)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // One hook per address; a new one replaces the old.
    if (hook)
        hooks_[address] = std::move(hook);
    else
        hooks_.erase(address);
}

void RegisterMap::Reply(modbus_t* ctx, const uint8_t* request, int length, int headerLength)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // libmodbus applies the write first, so a hook receives the stored value.
    modbus_reply(ctx, request, length, mapping_);
    const uint8_t* pdu = request + headerLength;
    int code = pdu[0];
    if (code != 6 && code != 16)
        return;
    // Codes 6 and 16 carry the first address big-endian after the code, 16 then a register count,
    // so writing 3 registers at 10 runs hooks at 10, 11 and 12.
    int first = pdu[1] << 8 | pdu[2];
    int count = code == 6 ? 1 : (pdu[3] << 8 | pdu[4]);
    // Addresses at or beyond kSize have no table entry and run no hook.
    for (int address = first; address < first + count && address < kSize; ++address) {
        auto hook = hooks_.find(address);
        if (hook != hooks_.end())
            hook->second(*this, mapping_->tab_registers[address]);
    }
}

}  // namespace Peers
