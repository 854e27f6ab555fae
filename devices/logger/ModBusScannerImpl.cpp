/*
 * Reads and writes the logger's Modbus scanner settings as tagged values through the device's tag
 * requests, taking the device lock for each call. Single tags go straight through. A sensor entry
 * is reached by first writing its index to the index tag, then using the window tags. To read an
 * entry, window command 0 is written before the window is read. To write one, the window is filled
 * and command 1 is sent only after that, once every field is in place.
 */
#include "devices/logger/ModBusScannerImpl.h"

#include <cstring>

namespace Linkora {

namespace {

const uint32_t kIndexTag = 18;        // integer
const uint32_t kWindowCommandTag = 14;  // byte
const uint8_t kWindowToRead = 0;
const uint8_t kWindowWritten = 1;
// The window.
const uint32_t kInt1Tag = 19;
const uint32_t kInt2Tag = 20;
const uint32_t kInt3Tag = 21;
const uint32_t kByte1Tag = 15;
const uint32_t kByte2Tag = 16;
const uint32_t kRealTag = 19;
const uint32_t kTextTag = 2;  // 16-byte page
const size_t kTextSize = 16;

}  // namespace

int ModBusScannerImpl::ReadInt(uint32_t tag)
{
    auto lock = LockDevice();
    return Requests().IntOr(tag, 0);
}

uint8_t ModBusScannerImpl::ReadByte(uint32_t tag)
{
    auto lock = LockDevice();
    return Requests().ByteOr(tag, 0);
}

void ModBusScannerImpl::WriteInt(uint32_t tag, int value)
{
    auto lock = LockDevice();
    Requests().WriteInt(tag, value);
}

void ModBusScannerImpl::WriteByte(uint32_t tag, uint8_t value)
{
    auto lock = LockDevice();
    Requests().WriteByte(tag, value);
}

bool ModBusScannerImpl::GetSensor(int index, MBSensorInfo& sensor)
{
    auto lock = LockDevice();
    TagRequests requests = Requests();
    bool done = requests.WriteInt(kIndexTag, index);
    // Each request runs even after an earlier one fails, because the new call is on the left of &&
    // and is never short-circuited; done stays false from the first failure on.
    done = requests.WriteByte(kWindowCommandTag, kWindowToRead) && done;

    MBSensorInfo read;
    done = requests.ReadInt(kInt1Tag, read.int1) && done;
    done = requests.ReadInt(kInt2Tag, read.int2) && done;
    done = requests.ReadInt(kInt3Tag, read.int3) && done;
    done = requests.ReadByte(kByte1Tag, read.byte1) && done;
    done = requests.ReadByte(kByte2Tag, read.byte2) && done;
    done = requests.ReadFloat(kRealTag, read.real) && done;
    char text[kTextSize] = {};
    done = requests.ReadPage(tagPage16, kTextTag, text) && done;
    // The page need not end in a zero byte: strnlen stops at 16, so a full page gives a
    // 16-character text, and bytes A, B followed by zeros give a 2-character text.
    read.text.assign(text, strnlen(text, kTextSize));
    // The caller's sensor is replaced even when done is false, so callers must check the result
    // before trusting the fields.
    sensor = read;
    return done;
}

bool ModBusScannerImpl::SetSensor(int index, const MBSensorInfo& sensor)
{
    auto lock = LockDevice();
    TagRequests requests = Requests();
    bool done = requests.WriteInt(kIndexTag, index);
    done = requests.WriteInt(kInt1Tag, sensor.int1) && done;
    done = requests.WriteInt(kInt2Tag, sensor.int2) && done;
    done = requests.WriteInt(kInt3Tag, sensor.int3) && done;
    done = requests.WriteByte(kByte1Tag, sensor.byte1) && done;
    done = requests.WriteByte(kByte2Tag, sensor.byte2) && done;
    done = requests.WriteFloat(kRealTag, sensor.real) && done;
    char text[kTextSize] = {};
    // Text longer than 16 bytes is cut to 16, and shorter text is padded with the zeros the array
    // started with.
    memcpy(text, sensor.text.data(), std::min(sensor.text.size(), kTextSize));
    done = requests.WritePage(tagPage16, kTextTag, text) && done;
    // Sent last, so the logger is told the window was written only after every field is in it.
    done = requests.WriteByte(kWindowCommandTag, kWindowWritten) && done;
    return done;
}

}  // namespace Linkora
