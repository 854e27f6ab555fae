/*
 * Encodes journal records and keeps a ring of them in a device's data flash. Record lays out time,
 * kind and payload in 16 bytes ending in a one-byte sum, and the typed builders only fill the
 * payload. JournalRing keeps a write position, the records of this session, a rotation count and a
 * session number. Append and RestartJournal change these inside Device::Atomically and end with
 * Publish, which mirrors them into integer tags 1, 5 and 11. The clear command arrives through a
 * write hook on byte tag 4 and runs StartSession.
 */
#include "tests/devices/sim/SimJournal.h"

#include <cstring>

namespace Sim {

namespace {

const uint32_t kLastWrittenTag = 1;
const uint32_t kRotationTag = 5;
const uint32_t kSessionTag = 11;
const uint32_t kCommandByte = 4;
const uint8_t kClearCommand = 1;
const uint8_t kErased = 0xFF;

int RaisedBy1(int count)
{
    // A 32-bit tag: past INT_MAX it goes on at INT_MIN.
    return int(uint32_t(count) + 1u);
}

void AppendFloat(Bytes& out, float value)
{
    uint32_t word;
    memcpy(&word, &value, sizeof word);
    AppendU32(out, word);
}

}  // namespace

uint32_t TimeWord(int year, int month, int day, int hour, int minute, int second)
{
    // Fields are ORed in at fixed shifts without masking, so each one must fit its width for the
    // word to decode.
    return uint32_t(second) | uint32_t(minute) << 6 | uint32_t(hour) << 12 | uint32_t(day) << 17 |
           uint32_t(month) << 22 | uint32_t(year - 2000) << 26;
}

Bytes Record(uint32_t time, uint8_t kind, const Bytes& payload)
{
    Bytes record;
    AppendU32(record, time);
    record.push_back(kind);
    record.insert(record.end(), payload.begin(), payload.end());
    // Time (4) and kind (1) plus the payload are padded with zeros, or cut, to 15 bytes;
    // TagRecord's 9-byte payload gets one zero, for example. The last byte is the sum of those 15
    // bytes modulo 256.
    record.resize(kRecordSize - 1);
    uint8_t sum = 0;
    for (uint8_t byte : record)
        sum = uint8_t(sum + byte);
    record.push_back(sum);
    return record;
}

Bytes SystemRecord(uint32_t time, uint8_t type, uint8_t byteValue, int32_t intValue, float realValue)
{
    Bytes payload = {type, byteValue};
    AppendU32(payload, uint32_t(intValue));
    AppendFloat(payload, realValue);
    return Record(time, 0, payload);
}

Bytes TagRecord(uint32_t time, uint8_t tagType, uint32_t number, uint32_t value)
{
    Bytes payload = {tagType};
    AppendU32(payload, number);
    AppendU32(payload, value);
    return Record(time, 1, payload);
}

Bytes GPSRecord(uint32_t time, float latitude, float longitude, int8_t speed, uint8_t direction)
{
    Bytes payload;
    AppendFloat(payload, latitude);
    AppendFloat(payload, longitude);
    payload.push_back(uint8_t(speed));
    payload.push_back(direction);
    return Record(time, 2, payload);
}

Bytes DieselHead(uint32_t time, uint8_t engine, uint8_t state, int32_t drt, int32_t workTime)
{
    Bytes payload = {engine, state};
    AppendU32(payload, uint32_t(drt));
    AppendU32(payload, uint32_t(workTime));
    return Record(time, 3, payload);
}

Bytes DieselPart1(uint32_t time, uint8_t coolant, uint8_t oilPressure, uint8_t oilTemperature,
                  uint8_t airTemperature, int16_t fuelLevel, int16_t thermocouple1)
{
    Bytes payload = {coolant, oilPressure, oilTemperature, airTemperature};
    AppendU16(payload, uint16_t(fuelLevel));
    AppendU16(payload, uint16_t(thermocouple1));
    return Record(time, 4, payload);
}

Bytes DieselPart2(uint32_t time, const int16_t thermocouples2to6[5])
{
    Bytes payload;
    for (int i = 0; i < 5; ++i)
        AppendU16(payload, uint16_t(thermocouples2to6[i]));
    return Record(time, 5, payload);
}

JournalRing::JournalRing(Device& device, int frameSize, int frameCount, int session, int rotationCount,
                         FullRing fullRing)
    : device_(device),
      capacity_(uint32_t(size_t(frameSize) * size_t(frameCount) / kRecordSize)),
      fullRing_(fullRing),
      rotationCount_(rotationCount),
      session_(session)
{
    // The flash is erased and the tags are published in one locked step, so the server thread
    // never answers from one without the other.
    device_.Atomically([&] {
        device_.SetDataFlash(frameSize, Bytes(size_t(frameSize) * size_t(frameCount), kErased));
        Publish();
    });
    // Runs on the logger's thread with its lock held.
    device_.OnWrite(Type::Byte, kCommandByte, [this](Device&, const Bytes& value) {
        // Only the value 1 clears; any other value written to byte tag 4 is stored but ignored.
        if (!value.empty() && value[0] == kClearCommand)
            StartSession();
    });
}

void JournalRing::Append(const Bytes& record)
{
    device_.Atomically([&] {
        // With capacity 4, the fourth record leaves next_ at 0. StartNextCount raises the count
        // right after that record, and the other modes raise it when the fifth record lands on
        // slot 0. The written_ check keeps the first record after a restart at slot 0 from
        // counting.
        if (next_ == 0 && written_ > 0 && fullRing_ != FullRing::StartNextCount)
            rotationCount_ = RaisedBy1(rotationCount_);
        // Each slot is 16 bytes, so slot 3 starts at byte 48.
        device_.WriteDataFlash(size_t(next_) * kRecordSize, record);
        next_ = (next_ + 1) % capacity_;
        ++written_;
        if (next_ == 0 && fullRing_ == FullRing::StartNextCount)
            rotationCount_ = RaisedBy1(rotationCount_);
        Publish();
    });
}

void JournalRing::StartSession()
{
    // A clear keeps the flash and the rotation count, moves the session on and writes from slot 0
    // again.
    RestartJournal({false, true, false});
}

void JournalRing::RestartJournal(const Restart& restart)
{
    device_.Atomically([&] {
        if (restart.erase)
            device_.WriteDataFlash(0, Bytes(size_t(capacity_) * kRecordSize, kErased));
        if (restart.newSession)
            ++session_;
        if (restart.resetRotation)
            rotationCount_ = 0;
        // `at` wraps by capacity, so 70 with 64 slots starts at slot 6.
        next_ = restart.at % capacity_;
        written_ = 0;
        Publish();
    });
}

uint32_t JournalRing::ShownPosition() const
{
    if (fullRing_ == FullRing::LastSlot)
        return written_ == 0 ? 0 : (next_ == 0 ? capacity_ : next_);
    return next_;
}

void JournalRing::Publish()
{
    // Tag 1 holds the slot of the last record, one less than the shown position.
    device_.SetInt(kLastWrittenTag, int32_t(ShownPosition()) - 1);
    device_.SetInt(kRotationTag, rotationCount_);
    device_.SetInt(kSessionTag, session_);
}

Bytes JournalRing::RecordAt(uint32_t slot) const
{
    // The whole flash is copied under the device lock and then sliced; `slot` must lie inside the
    // flash.
    const Bytes flash = device_.DataFlash();
    const auto start = flash.begin() + long(size_t(slot) * kRecordSize);
    return Bytes(start, start + long(kRecordSize));
}

uint32_t JournalRing::WritePosition() const
{
    uint32_t next = 0;
    // These fields change on the server thread inside the hook and in Append, so they are read
    // under the same lock.
    device_.Atomically([&] { next = next_; });
    return next;
}

int JournalRing::RotationCount() const
{
    int count = 0;
    device_.Atomically([&] { count = rotationCount_; });
    return count;
}

int JournalRing::Session() const
{
    int session = 0;
    device_.Atomically([&] { session = session_; });
    return session;
}

uint32_t JournalRing::ReadPosition() const
{
    uint32_t position = 0;
    device_.Atomically([&] { position = ShownPosition(); });
    return position;
}

}  // namespace Sim
