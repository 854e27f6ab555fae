// The logger's Modbus scanner on the simulated logger: the order of the index,
// window command and window requests, and entries that keep apart by index.

#include <map>
#include <utility>
#include <vector>

#include "devices/IModBusScanner.h"
#include "tests/devices/LineFixture.h"

namespace DeviceTests {
namespace {

using Linkora::IModBusScanner;
using Linkora::MBSensorInfo;
using Sim::Type;

const uint32_t kAddress = 4321;

// The window of one entry, as tag type and number.
const std::pair<Type, uint32_t> kWindow[] = {
    {Type::Int, 19},  {Type::Int, 20},  {Type::Int, 21},    {Type::Byte, 15},
    {Type::Byte, 16}, {Type::Real, 19}, {Type::Page16, 2},
};

class ModBusScannerTest : public LineTest {
protected:
    ModBusScannerTest() : device_(AddDevice(kAddress))
    {
        device_.SetByte(19, 1);  // the scanner's marker
        ServeEntryTable();
        stream_ = OpenStream();
    }

    // The logger's entry table behind its window: writing the index (integer
    // 18) loads the entry into the window, a window command of 1 (byte 14)
    // stores the window into the entry.
    void ServeEntryTable()
    {
        device_.OnWrite(Type::Int, 18, [this](Sim::Device& device, const Sim::Bytes& value) {
            index_ = Sim::IntOf(value);
            for (const auto& tag : kWindow) {
                auto stored = rows_[index_].find(tag);
                if (stored != rows_[index_].end())
                    device.Set(tag.first, tag.second, stored->second);
                else
                    device.Remove(tag.first, tag.second);
            }
        });
        device_.OnWrite(Type::Byte, 14, [this](Sim::Device& device, const Sim::Bytes& value) {
            if (value.at(0) != 1)
                return;
            for (const auto& tag : kWindow)
                rows_[index_][tag] = device.Get(tag.first, tag.second);
        });
    }

    IModBusScanner* Scanner() { return BindFeature<IModBusScanner>(stream_, kAddress, Linkora::optModBusScanner); }

    Sim::Device& device_;
    InterfacePtr<IDataStream> stream_;
    int index_ = 0;
    std::map<int, std::map<std::pair<Type, uint32_t>, Sim::Bytes>> rows_;
};

MBSensorInfo Sensor(int seed, const std::string& text)
{
    MBSensorInfo sensor;
    sensor.int1 = seed;
    sensor.byte1 = uint8_t(seed + 1);
    sensor.int2 = -seed;
    sensor.byte2 = uint8_t(seed + 2);
    sensor.int3 = seed * 1000;
    sensor.real = float(seed) / 4;
    sensor.text = text;
    return sensor;
}

void ExpectEqual(const MBSensorInfo& got, const MBSensorInfo& want)
{
    EXPECT_EQ(got.int1, want.int1);
    EXPECT_EQ(got.byte1, want.byte1);
    EXPECT_EQ(got.int2, want.int2);
    EXPECT_EQ(got.byte2, want.byte2);
    EXPECT_EQ(got.int3, want.int3);
    EXPECT_EQ(got.real, want.real);
    EXPECT_EQ(got.text, want.text);
}

TEST_F(ModBusScannerTest, RequestsInTheirOrder)
{
    IModBusScanner* scanner = Scanner();
    ASSERT_NE(scanner, nullptr);
    MBSensorInfo sensor;
    scanner->GetSensor(3, sensor);
    const std::vector<std::string> read = {"W int 18 3", "W byte 14 0", "R int 19",  "R int 20", "R int 21",
                                           "R byte 15",  "R byte 16",   "R real 19", "R page16 2"};
    EXPECT_EQ(logger_.Requests(), read) << Log();

    logger_.ClearLog();
    scanner->SetSensor(3, Sensor(5, "ab"));
    const std::vector<std::string> written = {"W int 18 3", "W int 19 5",     "W int 20 -5",  "W int 21 5000",
                                              "W byte 15 6", "W byte 16 7",   "W real 19 1.25", "W page16 2",
                                              "W byte 14 1"};
    EXPECT_EQ(logger_.Requests(), written) << Log();
    Sim::Bytes text = device_.Get(Type::Page16, 2);
    EXPECT_EQ(text, (Sim::Bytes{'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ModBusScannerTest, EntriesKeepApartByIndex)
{
    IModBusScanner* scanner = Scanner();
    ASSERT_NE(scanner, nullptr);
    const MBSensorInfo second = Sensor(2, "row two");
    const MBSensorInfo third = Sensor(3, "sixteen chars!!!and more");
    ASSERT_TRUE(scanner->SetSensor(2, second));
    ASSERT_TRUE(scanner->SetSensor(3, third));

    MBSensorInfo got;
    ASSERT_TRUE(scanner->GetSensor(3, got));
    MBSensorInfo cut = third;
    cut.text = "sixteen chars!!!";
    ExpectEqual(got, cut);
    ASSERT_TRUE(scanner->GetSensor(2, got));
    ExpectEqual(got, second);
}

TEST_F(ModBusScannerTest, SettingsAndAnEmptyEntry)
{
    IModBusScanner* scanner = Scanner();
    ASSERT_NE(scanner, nullptr);
    scanner->SetIntTag17(17);
    scanner->SetByteTag17(71);
    scanner->SetIntTag26(-26);
    EXPECT_EQ(device_.Int(17), 17);
    EXPECT_EQ(device_.Byte(17), 71);
    EXPECT_EQ(scanner->GetIntTag17(), 17);
    EXPECT_EQ(scanner->GetByteTag17(), 71);
    EXPECT_EQ(scanner->GetIntTag26(), -26);
    EXPECT_EQ(scanner->GetByteTag19(), 1);
    EXPECT_EQ(scanner->GetIntTag16(), 0) << "absent";

    // An entry never written leaves the window without tags: nothing read.
    MBSensorInfo got = Sensor(9, "old");
    EXPECT_FALSE(scanner->GetSensor(7, got));
    ExpectEqual(got, MBSensorInfo());
}

}  // namespace
}  // namespace DeviceTests
