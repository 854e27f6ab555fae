// The logger's Modbus scanner on the simulated logger's index register: the
// order of the index, window command and window requests, and entries that
// keep apart by index.

#include <vector>

#include "devices/IModBusScanner.h"
#include "tests/devices/LineFixture.h"
#include "tests/devices/sim/SimIndexRegister.h"

namespace DeviceTests {
namespace {

using Linkora::IModBusScanner;
using Linkora::MBSensorInfo;
using Sim::Type;

// The simulated device is added at this address and the scanner is bound at it, so both uses must
// share the value.
const uint32_t kAddress = 4321;

// The window that shows the entry integer 18 selects.
const std::vector<Sim::TagName> kWindow = {
    {Type::Int, 19},  {Type::Int, 20},  {Type::Int, 21},    {Type::Byte, 15},
    {Type::Byte, 16}, {Type::Real, 19}, {Type::Page16, 2},
};

class ModBusScannerTest : public LineTest {
protected:
    // device_ is declared before entries_, so it is initialized first; entries_ is built on it,
    // with integer 18 as the index and kWindow as the tags each index shows.
    ModBusScannerTest() : device_(AddDevice(kAddress)), entries_(device_, Type::Int, 18, kWindow)
    {
        // It is set before the stream opens, and SettingsAndAnEmptyEntry reads it back as 1
        // through GetByteTag19.
        device_.SetByte(19, 1);  // the scanner's marker
        stream_ = OpenStream();
    }

    // Binds the feature again on each call; the result can be null, so every test asserts on it
    // before use.
    IModBusScanner* Scanner() { return BindFeature<IModBusScanner>(stream_, kAddress, Linkora::optModBusScanner); }

    Sim::Device& device_;
    Sim::IndexRegister entries_;
    InterfacePtr<IDataStream> stream_;
};

// Derives each field from seed so entries differ; seed 5 gives 5, 6, -5, 7, 5000 and 1.25, the
// values the write test expects. The byte fields wrap modulo 256.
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

// The exact comparison of real holds because Sensor's reals are quarters of small integers, which
// a float stores exactly.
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
    // GetSensor writes the index 3 to integer 18 and 0 to byte 14, then reads the window tags in
    // kWindow order.
    const std::vector<std::string> read = {"W int 18 3", "W byte 14 0", "R int 19",  "R int 20", "R int 21",
                                           "R byte 15",  "R byte 16",   "R real 19", "R page16 2"};
    EXPECT_EQ(logger_.Requests(), read) << Log();

    logger_.ClearLog();
    scanner->SetSensor(3, Sensor(5, "ab"));
    // SetSensor writes the index, then each field to its window tag (seed 5: int2 -5 to integer
    // 20, int3 5000 to integer 21), and writes 1 to byte 14 only after all of them.
    const std::vector<std::string> written = {"W int 18 3", "W int 19 5",     "W int 20 -5",  "W int 21 5000",
                                              "W byte 15 6", "W byte 16 7",   "W real 19 1.25", "W page16 2",
                                              "W byte 14 1"};
    EXPECT_EQ(logger_.Requests(), written) << Log();
    Sim::Bytes text = device_.Get(Type::Page16, 2);
    // The two text bytes fill the front of the 16-byte page, and the rest are zero.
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
    // A read gives back only the first 16 characters of the longer text.
    cut.text = "sixteen chars!!!";
    ExpectEqual(got, cut);
    // Reading entry 2 after entry 3 shows that the index write switches the window back to entry
    // 2's values.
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
    // A failed read also resets the output to a default MBSensorInfo rather than leaving seed 9's
    // values in it.
    ExpectEqual(got, MBSensorInfo());
}

}  // namespace
}  // namespace DeviceTests
