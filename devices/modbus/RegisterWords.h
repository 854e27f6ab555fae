#pragma once
// Values as Modbus registers: a short is one register, an int or a float two,
// the low 16 bits in the first.

#include <cstdint>
#include <cstring>
#include <vector>

#include "devices/IModBusLowLevel.h"

namespace Linkora {

template <class T>
constexpr int WordsPer()
{
    return sizeof(T) == 2 ? 1 : 2;
}

template <class T>
T FromWords(const uint16_t* words)
{
    if constexpr (WordsPer<T>() == 1) {
        return T(words[0]);
    } else {
        uint32_t bits = uint32_t(words[1]) << 16 | words[0];
        T value;
        memcpy(&value, &bits, sizeof value);
        return value;
    }
}

// The first `count` values as registers.
template <class T>
std::vector<uint16_t> ToWords(const std::vector<T>& values, size_t count)
{
    std::vector<uint16_t> words;
    words.reserve(count * WordsPer<T>());
    for (size_t i = 0; i < count; ++i) {
        if constexpr (WordsPer<T>() == 1) {
            words.push_back(uint16_t(values[i]));
        } else {
            uint32_t bits = 0;
            memcpy(&bits, &values[i], sizeof bits);
            words.push_back(uint16_t(bits & 0xFFFF));
            words.push_back(uint16_t(bits >> 16));
        }
    }
    return words;
}

// A single-value read through the master's vector read of one element; the
// output changes only when that read delivered it.
template <class T>
int ReadOne(IModBusLowLevel* master,
            int (IModBusLowLevel::*read)(uint8_t, uint16_t, uint16_t, std::vector<T>&),
            uint8_t unit, uint16_t address, T* value)
{
    std::vector<T> values;
    int status = (master->*read)(unit, address, 1, values);
    if (status >= 0 && !values.empty() && value)
        *value = values[0];
    return status;
}

}  // namespace Linkora
