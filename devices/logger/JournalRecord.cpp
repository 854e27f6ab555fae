#include "devices/logger/JournalRecord.h"

#include <cstring>

#include "common/TimeWord.h"

namespace Linkora {

namespace {

enum RecordKind : int8_t {
    kindSystem = 0,
    kindTag = 1,
    kindGPS = 2,
    kindDieselHead = 3,
    kindDieselPart1 = 4,
    kindDieselPart2 = 5,
};

enum TagKind : uint8_t { tagKindBit = 0, tagKindByte = 1, tagKindInt = 2, tagKindReal = 3 };

// The system record type whose integer value is a time word: it is handed
// over twice, first as this type with that time.
const uint8_t kTimeStampType = 0;
const uint8_t kUnpackedTimeType = 255;

uint32_t U32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

int16_t I16(const uint8_t* bytes)
{
    return int16_t(uint16_t(bytes[0] | bytes[1] << 8));
}

float F32(const uint8_t* bytes)
{
    uint32_t word = U32(bytes);
    float value;
    memcpy(&value, &word, sizeof value);
    return value;
}

bool IsIntact(const uint8_t* record)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < kJournalRecordSize - 1; ++i)
        sum = uint8_t(sum + record[i]);
    return sum == record[kJournalRecordSize - 1];
}

}  // namespace

JournalRecords::Counts JournalRecords::Count() const
{
    return Counts{gps.size(), sys.size(), diesel.size(), bitTags.size(), byteTags.size(), intTags.size(),
                  floatTags.size()};
}

void JournalRecords::Truncate(const Counts& counts)
{
    gps.resize(counts.gps);
    sys.resize(counts.sys);
    diesel.resize(counts.diesel);
    bitTags.resize(counts.bitTags);
    byteTags.resize(counts.byteTags);
    intTags.resize(counts.intTags);
    floatTags.resize(counts.floatTags);
}

void JournalParser::Parse(const uint8_t* record, const JournalPlace& place)
{
    int8_t kind = int8_t(record[4]);
    // A corrupt record is passed over: the group before it goes on, and the
    // parts after it still fill into that group.
    if (!IsIntact(record) || kind < kindSystem || kind > kindDieselPart2)
        return;
    if (pending_ && kind < kindDieselHead)
        othersAfterHead_ = true;
    CommonData::DateTime time = CommonData::UnpackTimeWord(U32(record));
    switch (kind) {
    case kindSystem: ParseSystem(record, time); break;
    case kindTag: ParseTag(record, time); break;
    case kindGPS: ParseGPS(record, time); break;
    case kindDieselHead: StartGroup(record, time, place); break;
    case kindDieselPart1:
    case kindDieselPart2: ParsePart(record, kind); break;
    }
}

void JournalParser::ParseSystem(const uint8_t* record, const CommonData::DateTime& time)
{
    CommonData::SysData data;
    data.Time = time;
    data.Type = int8_t(record[5]);
    data.cData = int8_t(record[6]);
    data.nData = int32_t(U32(record + 7));
    data.fData = F32(record + 11);
    if (record[5] == kTimeStampType) {
        CommonData::SysData stamp = data;
        stamp.Type = int8_t(kUnpackedTimeType);
        stamp.Time = CommonData::UnpackTimeWord(uint32_t(data.nData));
        records_.sys.push_back(stamp);
    }
    records_.sys.push_back(data);
}

namespace {

template <class Tag, class Value>
void AppendTag(std::vector<Tag>& tags, const CommonData::DateTime& time, int32_t number, Value value)
{
    Tag tag;
    tag.Time = time;
    tag.Number = number;
    tag.Value = value;
    tags.push_back(tag);
}

}  // namespace

void JournalParser::ParseTag(const uint8_t* record, const CommonData::DateTime& time)
{
    int32_t number = int32_t(U32(record + 6));
    uint32_t word = U32(record + 10);
    switch (record[5]) {
    case tagKindBit: AppendTag(records_.bitTags, time, number, word != 0); break;
    case tagKindByte: AppendTag(records_.byteTags, time, number, int8_t(record[10])); break;
    case tagKindInt: AppendTag(records_.intTags, time, number, int32_t(word)); break;
    // The logger keeps real tags as whole numbers: a numeric conversion.
    case tagKindReal: AppendTag(records_.floatTags, time, number, float(word)); break;
    default: break;
    }
}

void JournalParser::ParseGPS(const uint8_t* record, const CommonData::DateTime& time)
{
    CommonData::GPSData data;
    data.Time = time;
    data.Latitude = F32(record + 5);
    data.Longitude = F32(record + 9);
    data.Speed = int8_t(record[13]);
    data.Direction = int8_t(record[14]);
    records_.gps.push_back(data);
}

void JournalParser::StartGroup(const uint8_t* record, const CommonData::DateTime& time, const JournalPlace& place)
{
    EndGroup();
    beforeGroup_ = records_.Count();
    pendingPlace_ = place;
    group_ = CommonData::DieselData();
    group_.Time = time;
    group_.Number = record[5];
    group_.State = record[6];
    group_.DRT = int32_t(U32(record + 7));
    group_.WorkTime = int32_t(U32(record + 11));
    pending_ = true;
    partsRead_ = 0;
    othersAfterHead_ = false;
}

void JournalParser::ParsePart(const uint8_t* record, int8_t kind)
{
    // Without a head before it in this read a part has no group. A logger
    // writes head, part 1 and part 2, each part once per head: a second copy
    // of a part the group has, or a part 1 after its part 2, means that a
    // later group whose head was lost has begun. That closes this group, and
    // the parts up to the next head, whose group is unknown, are dropped
    // rather than mixed into it.
    const uint8_t part = kind == kindDieselPart1 ? kHasPart1 : kHasPart2;
    if (!pending_)
        return;
    if ((partsRead_ & part) || (part == kHasPart1 && (partsRead_ & kHasPart2))) {
        EndGroup();
        return;
    }
    partsRead_ = uint8_t(partsRead_ | part);
    if (kind == kindDieselPart1) {
        group_.RefrigTemp = int8_t(record[5]);
        group_.OilPress = int8_t(record[6]);
        group_.OilTemp = int8_t(record[7]);
        group_.AirTemp = int8_t(record[8]);
        group_.FuelLevel = I16(record + 9);
        group_.Thermopairs[0] = I16(record + 11);
    } else {
        for (int i = 0; i < 5; ++i)
            group_.Thermopairs[i + 1] = I16(record + 5 + 2 * i);
    }
    if (partsRead_ == (kHasPart1 | kHasPart2))
        EndGroup();
}

void JournalParser::EndGroup()
{
    if (pending_)
        records_.diesel.push_back(group_);
    pending_ = false;
}

bool JournalParser::Finish(bool completed)
{
    // After a failure the parts may lie in the frames not read. After a
    // completed read they are still to come when nothing but the group's own
    // parts followed its head: the device wrote no more yet. A group followed
    // by other records gets no more parts; holding it back would hold back
    // those records as well, for as long as the device writes no diesel record.
    if (pending_ && (!completed || !othersAfterHead_)) {
        records_.Truncate(beforeGroup_);
        pending_ = false;
        return true;
    }
    EndGroup();
    return false;
}

}  // namespace Linkora
