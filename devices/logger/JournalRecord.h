#pragma once
// The 16-byte journal record of the loggers' data flash and its parsing into
// the shared record types.
//
//   0-3   packed time word          4  kind (0 system, 1 tag, 2 GPS, 3-5 diesel)
//   5-14  payload by kind           15 checksum: 8-bit sum of bytes 0-14
//
// Multi-byte fields are little-endian.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/CommonData.h"
#include "devices/JournalCounts.h"
#include "devices/logger/JournalRing.h"

namespace Linkora {

const size_t kJournalRecordSize = 16;

// What one journal read hands over, each kind in the order read.
struct JournalRecords {
    std::vector<CommonData::GPSData> gps;
    std::vector<CommonData::SysData> sys;
    std::vector<CommonData::DieselData> diesel;
    std::vector<CommonData::BitTag> bitTags;
    std::vector<CommonData::ByteTag> byteTags;
    std::vector<CommonData::IntTag> intTags;
    std::vector<CommonData::FloatTag> floatTags;

    // How many of each kind there are; Truncate goes back to such a count.
    using Counts = JournalCounts;
    Counts Count() const;
    void Truncate(const Counts& counts);
    void Clear() { Truncate(Counts{0, 0, 0, 0, 0, 0, 0}); }
};

// Parses the records of one read in the order read. A diesel group is a head
// (kind 3), then part 1 (kind 4) and part 2 (kind 5); other records, corrupt
// ones included, may lie between them, and a group may span frames and the end
// of the ring. The group stays pending until it has both parts or the next
// head comes; each part fills in once, and part 1 only before part 2.
class JournalParser {
public:
    explicit JournalParser(JournalRecords& records) : records_(records) {}

    // One record; a corrupt one (checksum, unknown kind) is skipped.
    void Parse(const uint8_t* record, const JournalPlace& place);
    // Slots the logger wrote over lie before the next record: the pending
    // group's parts may have been among them, and parts after them belong to
    // a group whose head was too. The group is handed over as it is.
    void SlotsLeftOut() { EndGroup(); }
    // The read ended, `completed` or stopped by a failure. A pending group
    // that may still get parts is withdrawn with every record parsed after its
    // head, and true returned: the next read starts at PendingPlace(). Any
    // other pending group is handed over.
    bool Finish(bool completed);
    // The place of the pending group's head.
    const JournalPlace& PendingPlace() const { return pendingPlace_; }

private:
    void ParseSystem(const uint8_t* record, const CommonData::DateTime& time);
    void ParseTag(const uint8_t* record, const CommonData::DateTime& time);
    void ParseGPS(const uint8_t* record, const CommonData::DateTime& time);
    void StartGroup(const uint8_t* record, const CommonData::DateTime& time, const JournalPlace& place);
    void ParsePart(const uint8_t* record, int8_t kind);
    void EndGroup();

    JournalRecords& records_;
    bool pending_ = false;
    CommonData::DieselData group_;
    static constexpr uint8_t kHasPart1 = 1;
    static constexpr uint8_t kHasPart2 = 2;
    uint8_t partsRead_ = 0;         // the parts the pending group has
    bool othersAfterHead_ = false;  // records of other kinds came after its head
    JournalPlace pendingPlace_;
    JournalRecords::Counts beforeGroup_{};
};

}  // namespace Linkora
