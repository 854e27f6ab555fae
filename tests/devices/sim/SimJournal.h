#pragma once
// The journal of a simulated logger: 16-byte records written one after another
// into a ring in the device's data flash, and the pointers the logger shows
// for it. Encoded from the record layout on its own, like the frames.
//
//   integer tag 1   the last record written (-1 while the session wrote none)
//   integer tag 5   the rotation count: one more each time a record of this
//                   session lands at the start of the ring again
//   integer tag 11  the session number
//
// Clearing the journal (command byte 4 := 1) starts a new session that writes
// from the start of the ring again; the rotation count stays, and so do the
// records in the flash. The flash starts erased (0xFF, which no record's
// checksum matches).
//
// Loggers differ in what the pointers show of a full ring, whose next record
// goes to the ring's start (FullRing), and in what a restart of the journal
// keeps (Restart).

#include <cstdint>

#include "tests/devices/sim/SimLogger.h"

namespace Sim {

const size_t kRecordSize = 16;

// The packed time word: second, minute, hour, day, month, year - 2000 from the
// low bits up (6, 6, 5, 5, 4, 6 bits).
uint32_t TimeWord(int year, int month, int day, int hour, int minute, int second);

// Records as the logger writes them, checksum included.
Bytes SystemRecord(uint32_t time, uint8_t type, uint8_t byteValue, int32_t intValue, float realValue);
// Tag types: 0 bit, 1 byte, 2 integer, 3 real (kept as a whole number).
Bytes TagRecord(uint32_t time, uint8_t tagType, uint32_t number, uint32_t value);
Bytes GPSRecord(uint32_t time, float latitude, float longitude, int8_t speed, uint8_t direction);
Bytes DieselHead(uint32_t time, uint8_t engine, uint8_t state, int32_t drt, int32_t workTime);
Bytes DieselPart1(uint32_t time, uint8_t coolant, uint8_t oilPressure, uint8_t oilTemperature,
                  uint8_t airTemperature, int16_t fuelLevel, int16_t thermocouple1);
Bytes DieselPart2(uint32_t time, const int16_t thermocouples2to6[5]);
// Any kind byte and payload, with the right checksum.
Bytes Record(uint32_t time, uint8_t kind, const Bytes& payload);

// What the logger shows once the ring's last slot is written.
enum class FullRing {
    // Tag 1 names the last slot; the count goes up when the start is written
    // again.
    LastSlot,
    // Tag 1 reads -1, the write pointer back at the start; the count goes up
    // when the start is written again.
    StartSameCount,
    // Tag 1 reads -1, and the count goes up at once.
    StartNextCount,
};

// A restart of the journal that is no clear command (a reboot, a reset of the
// logger's own): the write pointer goes back to the ring's start, or to slot
// `at`.
struct Restart {
    bool erase;          // the flash is erased
    bool newSession;     // the session number moves on
    bool resetRotation;  // the rotation count starts again at 0
    uint32_t at = 0;     // the slot the restarted journal writes first
};

class JournalRing {
public:
    // Sets up the device's data flash (`frameCount` frames of `frameSize`
    // bytes, erased), an empty journal in `session` after `rotationCount`
    // wraps, and the clear command.
    JournalRing(Device& device, int frameSize, int frameCount, int session = 1, int rotationCount = 0,
                FullRing fullRing = FullRing::LastSlot);

    // Records the ring holds.
    uint32_t Capacity() const { return capacity_; }
    // Writes the record at the write position and moves on, wrapping.
    void Append(const Bytes& record);
    // What the clear command does.
    void StartSession();
    void RestartJournal(const Restart& restart);

    // The 16 bytes in a slot of the ring, whatever they hold.
    Bytes RecordAt(uint32_t slot) const;
    uint32_t WritePosition() const;  // where the next record goes
    int RotationCount() const;
    int Session() const;
    // The position after the last record written as the pointers show it,
    // as a reader stores it.
    uint32_t ReadPosition() const;

private:
    void Publish();
    uint32_t ShownPosition() const;

    Device& device_;
    uint32_t capacity_;
    FullRing fullRing_;
    // Changed only under the logger's lock (Device::Atomically).
    uint32_t next_ = 0;
    uint64_t written_ = 0;  // records of this session
    int rotationCount_;
    int session_;
};

}  // namespace Sim
