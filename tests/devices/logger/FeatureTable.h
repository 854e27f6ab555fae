#pragma once
// Tables of feature operations against the simulated logger at address 12345:
// each row sets the logger's tags, runs one operation, and checks the exact
// request frames, the tags afterwards and the result. A silent row runs with
// the logger not answering and short time-outs; every request then goes out
// once per attempt, up to 51 times.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "devices/IDevice.h"
#include "tests/devices/LineFixture.h"

namespace DeviceTests {

const uint32_t kFeatureAddress = 12345;  // 39 30 00 00 on the wire
// A request makes the first attempt and this many more when nobody answers.
const int kAttemptsPerRequest = 51;

// A tag of the simulated logger; an empty value stands for an absent tag.
struct TagValue {
    Sim::Type type;
    uint32_t number;
    Sim::Bytes value;
    bool refused = false;  // writes are refused (and change nothing)
};

inline TagValue Bit(uint32_t number, bool value) { return {Sim::Type::Bit, number, {uint8_t(value)}}; }
inline TagValue Byte(uint32_t number, uint8_t value) { return {Sim::Type::Byte, number, {value}}; }
inline TagValue Int(uint32_t number, int32_t value) { return {Sim::Type::Int, number, Sim::IntBytes(value)}; }
inline TagValue Real(uint32_t number, float value) { return {Sim::Type::Real, number, Sim::RealBytes(value)}; }
inline TagValue Page(Sim::Type type, uint32_t number, const Sim::Bytes& value) { return {type, number, value}; }
inline TagValue Absent(Sim::Type type, uint32_t number) { return {type, number, {}}; }
inline TagValue Refused(TagValue tag)
{
    tag.refused = true;
    return tag;
}

// A frame written out by hand: "39 30 00 00 03 00 00 00 00 6C 00".
Sim::Bytes Frame(const std::string& hex);
// Frames built by the simulated logger's own framing, at 12345.
inline Sim::Bytes Read(Sim::Type type, uint32_t number)
{
    return Sim::ReadRequest(kFeatureAddress, type, number);
}
inline Sim::Bytes Write(Sim::Type type, uint32_t number, const Sim::Bytes& value)
{
    return Sim::WriteRequest(kFeatureAddress, type, number, value);
}
inline Sim::Bytes WriteInt(uint32_t number, int32_t value) { return Write(Sim::Type::Int, number, Sim::IntBytes(value)); }
inline Sim::Bytes WriteByte(uint32_t number, uint8_t value) { return Write(Sim::Type::Byte, number, {value}); }
inline Sim::Bytes WriteBit(uint32_t number, bool value) { return Write(Sim::Type::Bit, number, {uint8_t(value)}); }
inline Sim::Bytes WriteReal(uint32_t number, float value)
{
    return Write(Sim::Type::Real, number, Sim::RealBytes(value));
}

// Results as text, so that one column holds results of every type.
inline std::string Text(int value) { return std::to_string(value); }
inline std::string Text(bool value) { return value ? "true" : "false"; }
inline std::string Text(double value)
{
    char text[32];
    snprintf(text, sizeof text, "%g", value);
    return text;
}
inline std::string Text(float value) { return Text(double(value)); }
inline std::string Text(const std::string& value) { return "\"" + value + "\""; }
const char* const kNoResult = "";

template <class Feature>
struct Operation {
    std::string name;
    std::vector<TagValue> before;
    std::function<std::string(Feature&)> run;
    std::vector<Sim::Bytes> requests;
    std::vector<TagValue> after;
    std::string result;
    bool silent = false;
};

class FeatureTest : public LineTest {
protected:
    // `capabilities`: the tags that give the device its options.
    explicit FeatureTest(std::vector<TagValue> capabilities, int type = 3)
        : capabilities_(std::move(capabilities)), type_(type), stream_(OpenStream())
    {
        Reset({});
    }

    // The feature of the device at 12345, held by the fixture.
    template <class Feature>
    Feature* Bind(unsigned option)
    {
        return BindFeature<Feature>(stream_, kFeatureAddress, option);
    }

    template <class Feature>
    void Run(Feature* feature, const std::vector<Operation<Feature>>& table)
    {
        ASSERT_NE(feature, nullptr);
        for (const Operation<Feature>& row : table) {
            SCOPED_TRACE(row.name);
            Reset(row.before);
            if (row.silent)
                Silence();
            std::string result = row.run(*feature);
            Check(row.requests, row.silent);
            if (row.silent)
                Speak();
            EXPECT_EQ(result, row.result);
            for (const TagValue& tag : row.after)
                EXPECT_EQ(Sim::Hex(SimDevice().Get(tag.type, tag.number)), Sim::Hex(tag.value)) << tag.number;
        }
    }

    // The simulated device at 12345 as it is now.
    Sim::Device& SimDevice() { return logger_.AddDevice(kFeatureAddress); }
    IDataStream* Stream() { return stream_; }

    // Runs `operation` `times` times while another thread keeps asking the
    // same device for its type; that thread gets at least one request in
    // after each operation.
    void WhileBusy(const std::function<void()>& operation, int times);
    // Whether every `first` request logged is directly followed by `second`.
    bool AlwaysFollowedBy(const Sim::Bytes& first, const Sim::Bytes& second);

    // A fresh device at 12345: its type, its capabilities, then `tags`.
    void Reset(const std::vector<TagValue>& tags);
    // Nobody answers any more, and each attempt gives up after 2 ms.
    void Silence();
    void Speak();
    // The requests logged since the log was cleared are exactly `requests`
    // (for a silent logger: each repeated once per attempt).
    void Check(const std::vector<Sim::Bytes>& requests, bool silent);

private:
    std::vector<TagValue> capabilities_;
    int type_;
    InterfacePtr<IDataStream> stream_;
};

}  // namespace DeviceTests
