#pragma once
// Each kind of device record bound into its table's insert and read back from
// `select *` with the raw client, written out for the baseline as a program of
// its own would have it. Parameters: Device, DateTime, then the fields;
// columns: id, Device, DateTime, then the fields.

#include "RawClient.h"

namespace RawRecords {

template <class Record>
struct Kind;

template <>
struct Kind<CommonData::GPSData> {
    static constexpr const char* table = "GPS";
    static constexpr int fields = 4;
    static void Bind(RawClient::Statement& s, const CommonData::GPSData& r)
    {
        s.Set(2, r.Speed);
        s.Set(3, r.Direction);
        s.Set(4, r.Latitude);
        s.Set(5, r.Longitude);
    }
    static void Read(const RawClient::Statement& s, CommonData::GPSData& r)
    {
        r.Speed = s.Get<int32_t>(3);
        r.Direction = s.Get<int8_t>(4);
        r.Latitude = s.Get<float>(5);
        r.Longitude = s.Get<float>(6);
    }
};

template <>
struct Kind<CommonData::SysData> {
    static constexpr const char* table = "Sys";
    static constexpr int fields = 4;
    static void Bind(RawClient::Statement& s, const CommonData::SysData& r)
    {
        s.Set(2, r.Type);
        s.Set(3, r.cData);
        s.Set(4, r.nData);
        s.Set(5, r.fData);
    }
    static void Read(const RawClient::Statement& s, CommonData::SysData& r)
    {
        r.Type = s.Get<int8_t>(3);
        r.cData = s.Get<int8_t>(4);
        r.nData = s.Get<int32_t>(5);
        r.fData = s.Get<float>(6);
    }
};

// The table holds FuelLevel before WorkTime.
template <>
struct Kind<CommonData::DieselData> {
    static constexpr const char* table = "Diesel";
    static constexpr int fields = 15;
    static void Bind(RawClient::Statement& s, const CommonData::DieselData& r)
    {
        s.Set(2, r.Number);
        s.Set(3, r.State);
        s.Set(4, r.DRT);
        s.Set(5, r.FuelLevel);
        s.Set(6, r.WorkTime);
        s.Set(7, r.RefrigTemp);
        s.Set(8, r.OilPress);
        s.Set(9, r.OilTemp);
        s.Set(10, r.AirTemp);
        for (int i = 0; i < 6; ++i)
            s.Set(11 + i, r.Thermopairs[i]);
    }
    static void Read(const RawClient::Statement& s, CommonData::DieselData& r)
    {
        r.Number = s.Get<uint8_t>(3);
        r.State = s.Get<uint8_t>(4);
        r.DRT = s.Get<int32_t>(5);
        r.FuelLevel = s.Get<int16_t>(6);
        r.WorkTime = s.Get<int32_t>(7);
        r.RefrigTemp = s.Get<int8_t>(8);
        r.OilPress = s.Get<int8_t>(9);
        r.OilTemp = s.Get<int8_t>(10);
        r.AirTemp = s.Get<int8_t>(11);
        for (int i = 0; i < 6; ++i)
            r.Thermopairs[i] = s.Get<int16_t>(12 + i);
    }
};

// Every tag table: Number, then Val.
template <class Tag, class Stored>
struct TagKind {
    static constexpr int fields = 2;
    static void Bind(RawClient::Statement& s, const Tag& r)
    {
        s.Set(2, r.Number);
        s.Set(3, r.Value);
    }
    static void Read(const RawClient::Statement& s, Tag& r)
    {
        r.Number = s.Get<int32_t>(3);
        r.Value = decltype(r.Value)(s.Get<Stored>(4));
    }
};

template <>
struct Kind<CommonData::BitTag> : TagKind<CommonData::BitTag, int32_t> {
    static constexpr const char* table = "BitTag";
};
template <>
struct Kind<CommonData::ByteTag> : TagKind<CommonData::ByteTag, int32_t> {
    static constexpr const char* table = "ByteTag";
};
template <>
struct Kind<CommonData::IntTag> : TagKind<CommonData::IntTag, int32_t> {
    static constexpr const char* table = "IntTag";
};
template <>
struct Kind<CommonData::FloatTag> : TagKind<CommonData::FloatTag, float> {
    static constexpr const char* table = "FloatTag";
};

}  // namespace RawRecords
