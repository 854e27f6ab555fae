/*
 * Checks how port names map to device paths. Standard names resolve to ttyS, ttyUSB and ttyACM
 * nodes. Device files map back to the name that resolves to them. A link of the same name in the
 * ports folder under the data home is taken first. Each test sets XDG_DATA_HOME to its own empty
 * temporary folder, so no ports folder exists until a test makes one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "devices/PortNames.h"
#include "tests/support/TempFolder.h"

namespace {

using TestSupport::ScopedEnv;
using TestSupport::TempFolder;

// Without a ports folder only the standard names lead anywhere.
class PortNames : public ::testing::Test {
protected:
    TempFolder folder_;
    // Declared after folder_ so that, by member order, the folder already exists when its path is
    // put into the environment.
    ScopedEnv data_{"XDG_DATA_HOME", folder_.Path().c_str()};
};

TEST_F(PortNames, StandardNamesAndTheirDevices)
{
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"COM1", "/dev/ttyS0"},   {"com12", "/dev/ttyS11"},  {"COM999", "/dev/ttyS998"}, {"USB0", "/dev/ttyUSB0"},
        {"ACM7", "/dev/ttyACM7"}, {"COM0", ""},              {"COM1000", ""},            {"USB", ""},
        {"TTY1", ""},             {"COM1/..", ""},           {"", ""},                   {"../COM1", ""},
    };
    // COM numbers count from one, so COM1 is ttyS0 and COM999 is ttyS998. COM0 and COM1000 fall
    // outside and give an empty path, as do unknown prefixes, bare prefixes and names with path
    // parts. The prefix's case is ignored ("com12").
    for (const Case& c : cases)
        EXPECT_EQ(Linkora::ResolvePortName(c.name), c.path) << c.name;
}

TEST_F(PortNames, DeviceFilesNameThePortThatLeadsBackToThem)
{
    struct Case {
        const char* device;
        const char* name;  // null: no standard port
        int family;
        bool uart;
    } cases[] = {
        {"ttyS0", "COM1", 0, true},     {"ttyS998", "COM999", 0, true}, {"ttyUSB3", "USB3", 1, false},
        {"ttyACM0", "ACM0", 2, false},  {"ttyS999", nullptr, 0, false}, {"ttyS", nullptr, 0, false},
        {"ttyUSB1234", nullptr, 0, false}, {"TTYS0", nullptr, 0, false}, {"ttyAMA0", nullptr, 0, false},
        {"tty0", nullptr, 0, false},
    };
    for (const Case& c : cases) {
        Linkora::StandardPort port;
        bool found = Linkora::StandardPortOfDevice(c.device, port);
        // A fatal check, since a found/not-found mismatch would make the field checks below
        // meaningless.
        ASSERT_EQ(found, c.name != nullptr) << c.device;
        if (!found)
            continue;
        EXPECT_EQ(port.name, c.name);
        EXPECT_EQ(port.device, c.device);
        EXPECT_EQ(port.family, c.family) << c.device;
        EXPECT_EQ(port.uart, c.uart) << c.device;
        // Round trip: the name found for a device must resolve back to that same device node.
        EXPECT_EQ(Linkora::ResolvePortName(port.name), std::string("/dev/") + c.device);
    }
}

TEST_F(PortNames, ALinkOfThePortsFolderWinsAndOnlyPlainNamesReachIt)
{
    // A link named COM1 in the ports folder makes COM1 resolve to the link, while COM2, without a
    // link, still reaches its standard device.
    std::string ports = folder_.File("Norvath/ports");
    std::filesystem::create_directories(ports);
    std::filesystem::create_symlink("/dev/null", ports + "/COM1");
    EXPECT_EQ(Linkora::ResolvePortName("COM1"), ports + "/COM1");
    EXPECT_EQ(Linkora::ResolvePortName("COM2"), "/dev/ttyS1");

    // As the cases show, a plain name is up to 32 characters of letters, digits, underscore and
    // hyphen; dots, slashes, spaces, control characters, the empty name and 33 characters fail.
    EXPECT_TRUE(Linkora::IsPlainPortName("SIM_1-a"));
    EXPECT_TRUE(Linkora::IsPlainPortName(std::string(32, 'A')));
    for (const char* name : {"", ".", "..", "a/b", "a b", "a.b", "COM1\n"})
        EXPECT_FALSE(Linkora::IsPlainPortName(name)) << name;
    EXPECT_FALSE(Linkora::IsPlainPortName(std::string(33, 'A')));
}

}  // namespace
