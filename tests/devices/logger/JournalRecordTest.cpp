#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

#include "common/TimeWord.h"
#include "devices/logger/JournalRecord.h"

namespace {

using namespace Linkora;
using Record = std::array<uint8_t, kJournalRecordSize>;

const CommonData::DateTime kTime = CommonData::MakeDateTime(2011, 3, 14, 15, 9, 26);

// A record of `kind` written at kTime with `payload` from byte 5 on and its
// checksum.
Record MakeRecord(int kind, std::initializer_list<uint8_t> payload)
{
    Record record{};
    uint32_t word = CommonData::PackTimeWord(kTime);
    for (int i = 0; i < 4; ++i)
        record[i] = uint8_t(word >> (8 * i));
    record[4] = uint8_t(kind);
    size_t at = 5;
    for (uint8_t byte : payload)
        record[at++] = byte;
    uint8_t sum = 0;
    for (size_t i = 0; i < kJournalRecordSize - 1; ++i)
        sum = uint8_t(sum + record[i]);
    record[kJournalRecordSize - 1] = sum;
    return record;
}

JournalRecords ParseOne(const Record& record)
{
    JournalRecords records;
    JournalParser parser(records);
    parser.Parse(record.data(), JournalPlace{});
    parser.Finish(true);
    return records;
}

TEST(JournalRecord, TagRecordsByValueKind)
{
    // Tag number 0x01020304, value word 0xFFFFFF85.
    auto tag = [](uint8_t kind) { return ParseOne(MakeRecord(1, {kind, 0x04, 0x03, 0x02, 0x01, 0x85, 0xFF, 0xFF, 0xFF})); };
    JournalRecords bit = tag(0);
    ASSERT_EQ(bit.bitTags.size(), 1u);
    EXPECT_EQ(bit.bitTags[0].Number, 0x01020304);
    EXPECT_TRUE(bit.bitTags[0].Value);
    EXPECT_EQ(bit.bitTags[0].Time, kTime);

    JournalRecords byte = tag(1);
    ASSERT_EQ(byte.byteTags.size(), 1u);
    EXPECT_EQ(byte.byteTags[0].Value, int8_t(0x85));

    JournalRecords whole = tag(2);
    ASSERT_EQ(whole.intTags.size(), 1u);
    EXPECT_EQ(whole.intTags[0].Value, int32_t(0xFFFFFF85u));

    // Real tags are whole numbers on the logger: converted, not reinterpreted.
    JournalRecords real = tag(3);
    ASSERT_EQ(real.floatTags.size(), 1u);
    EXPECT_EQ(real.floatTags[0].Value, float(0xFFFFFF85u));

    JournalRecords unknown = tag(4);
    EXPECT_EQ(unknown.Count().bitTags + unknown.Count().byteTags + unknown.Count().intTags +
                  unknown.Count().floatTags,
              0u);
}

TEST(JournalRecord, SystemAndGPSRecords)
{
    JournalRecords sys = ParseOne(MakeRecord(0, {7, 0xFE, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x3F}));
    ASSERT_EQ(sys.sys.size(), 1u);
    EXPECT_EQ(sys.sys[0].Type, 7);
    EXPECT_EQ(sys.sys[0].cData, -2);
    EXPECT_EQ(sys.sys[0].nData, 16);
    EXPECT_EQ(sys.sys[0].fData, 1.5f);

    // A time stamp comes twice: first as type 255 with the time of its value.
    uint32_t stamp = CommonData::PackTimeWord(CommonData::MakeDateTime(2012, 1, 2, 3, 4, 5));
    JournalRecords stamped = ParseOne(MakeRecord(0, {0, 0, uint8_t(stamp), uint8_t(stamp >> 8), uint8_t(stamp >> 16),
                                                     uint8_t(stamp >> 24)}));
    ASSERT_EQ(stamped.sys.size(), 2u);
    EXPECT_EQ(stamped.sys[0].Type, int8_t(255));
    EXPECT_EQ(stamped.sys[0].Time, CommonData::MakeDateTime(2012, 1, 2, 3, 4, 5));
    EXPECT_EQ(stamped.sys[1].Type, 0);
    EXPECT_EQ(stamped.sys[1].Time, kTime);

    // Latitude 1.5, longitude -2.0, speed 200 (a signed byte), direction 90.
    JournalRecords gps = ParseOne(MakeRecord(2, {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0, 200, 90}));
    ASSERT_EQ(gps.gps.size(), 1u);
    EXPECT_EQ(gps.gps[0].Latitude, 1.5f);
    EXPECT_EQ(gps.gps[0].Longitude, -2.0f);
    EXPECT_EQ(gps.gps[0].Speed, -56);
    EXPECT_EQ(gps.gps[0].Direction, 90);
}

TEST(JournalRecord, CorruptOrUnknownRecordsAreSkipped)
{
    Record damaged = MakeRecord(2, {1, 2, 3});
    damaged[7] ^= 0x01;
    Record erased;
    erased.fill(0xFF);
    for (const Record& record : {damaged, MakeRecord(6, {}), MakeRecord(-1, {}), erased}) {
        JournalRecords records = ParseOne(record);
        JournalRecords::Counts n = records.Count();
        EXPECT_EQ(n.gps + n.sys + n.diesel + n.bitTags + n.byteTags + n.intTags + n.floatTags, 0u)
            << int(int8_t(record[4]));
    }
}

TEST(JournalRecord, DieselGroupClosesWithItsSecondPart)
{
    JournalRecords records;
    JournalParser parser(records);
    parser.Parse(MakeRecord(3, {2, 1, 0x10, 0x27, 0, 0, 0x20, 0x4E, 0, 0}).data(), JournalPlace{5, 1});
    parser.Parse(MakeRecord(4, {0xF6, 3, 80, 20, 0x2C, 0x01, 0x18, 0xFC}).data(), JournalPlace{6, 1});
    parser.Parse(MakeRecord(5, {1, 0, 2, 0, 3, 0, 4, 0, 0xFB, 0xFF}).data(), JournalPlace{7, 1});
    ASSERT_EQ(records.diesel.size(), 1u);
    const CommonData::DieselData& group = records.diesel[0];
    EXPECT_EQ(group.Number, 2);
    EXPECT_EQ(group.State, 1);
    EXPECT_EQ(group.DRT, 10000);
    EXPECT_EQ(group.WorkTime, 20000);
    EXPECT_EQ(group.RefrigTemp, -10);
    EXPECT_EQ(group.OilPress, 3);
    EXPECT_EQ(group.OilTemp, 80);
    EXPECT_EQ(group.AirTemp, 20);
    EXPECT_EQ(group.FuelLevel, 300);
    const int16_t thermopairs[6] = {-1000, 1, 2, 3, 4, -5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(group.Thermopairs[i], thermopairs[i]) << i;
    EXPECT_FALSE(parser.Finish(true));
}

}  // namespace
