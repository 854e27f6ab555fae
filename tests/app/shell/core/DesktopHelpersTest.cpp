/*
 * Checks three kinds of desktop helpers: GPX time text, the data folders taken from environment
 * variables, and the version text. It also checks the list of serial ports built from a folder of
 * named links, a device folder and a tty class folder. Each test sets its inputs through ScopedEnv
 * or as files and symlinks in a TempFolder, then compares what the helper returns.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/core/VersionText.h"
#include "app/shell/core/DesktopHelpers.h"
#include "tests/app/reports/ReportTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using ReportTests::At;
using ReportTests::W;
using TestSupport::ScopedEnv;
using TestSupport::TempFolder;

namespace fs = std::filesystem;

TEST(DesktopHelpers, GpxTimeText)
{
    std::string text = "old";
    // The earlier "old" text is replaced, not appended to, and the .250 fraction of a second is
    // left out.
    formatGpxTime(At("2010-12-31 23:59:59.250"), text);
    EXPECT_EQ(text, "2010-12-31T23:59:59");
    formatGpxTime(At("2009-01-01 00:00:00"), text);
    EXPECT_EQ(text, "2009-01-01T00:00:00");
    // A five-digit year is written in full.
    formatGpxTime(At("65535-12-31 23:59:59"), text);
    EXPECT_EQ(text, "65535-12-31T23:59:59");
}

TEST(DesktopHelpers, DataFoldersAndVersion)
{
    ScopedEnv data("XDG_DATA_HOME", "/data/user");
    {
        ScopedEnv common("NORVATH_COMMON_DATA", "/data/common");
        // While NORVATH_COMMON_DATA is set it wins over XDG_DATA_HOME; once it is cleared below,
        // the common path falls back to XDG_DATA_HOME.
        EXPECT_EQ(commonAppDataPath(), "/data/common");
    }
    ScopedEnv common("NORVATH_COMMON_DATA", nullptr);
    EXPECT_EQ(commonAppDataPath(), "/data/user");
    EXPECT_EQ(userAppDataPath(), "/data/user");
    EXPECT_EQ(applicationVersionText(), W("2.3.4a Сборка 1"));
}

// Creates the parent folders first, so the write cannot fail for a missing folder; with no content
// the file is left empty.
void Touch(const std::string& path, const std::string& content = "")
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << content;
}

TEST(DesktopHelpers, PortListShowsLinksAndPortsThatExist)
{
    TempFolder folder;
    PortFolders folders{folder.File("ports"), folder.File("dev"), folder.File("sys")};
    // A pseudo-terminal stands for a port: what counts is what the device
    // library would open, a terminal. /dev/null is a character device but no
    // terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    // grantpt and unlockpt make the slave side openable, and ptsname gives its path for the links
    // below.
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    fs::create_directories(folders.links);
    fs::create_symlink("/dev/null", folders.links + "/NULL");
    fs::create_symlink(terminal, folders.links + "/SIM1");
    fs::create_symlink(terminal, folders.links + "/COM2");
    fs::create_symlink(terminal, folders.links + "/a.b");
    fs::create_symlink(folder.File("pty/gone"), folders.links + "/DEAD");
    fs::create_symlink(terminal, folders.links + "/TOOLONG");
    Touch(folders.links + "/PLAIN");
    fs::create_directories(folders.devices);
    // Device names map to port names by number, e.g. ttyS0 to COM1 and ttyS10 to COM11; ttyUSBx
    // and tty0 carry no usable number.
    for (const char* name : {"ttyS0", "ttyS1", "ttyS2", "ttyS10", "ttyUSB10", "ttyUSB0", "ttyUSBx", "ttyACM1",
                             "ttyACM100000", "tty0"})
        fs::create_symlink(terminal, folders.devices + "/" + name);
    Touch(folders.devices + "/ttyACM2");  // not a device
    fs::create_symlink("/dev/null", folders.devices + "/ttyUSB3");  // no terminal
    Touch(folders.ttyClass + "/ttyS0/type", "4\n");
    Touch(folders.ttyClass + "/ttyS1/type", "4\n");
    // A type of 0 leaves ttyS2 out of the list.
    Touch(folders.ttyClass + "/ttyS2/type", "0\n");
    Touch(folders.ttyClass + "/ttyS10/type", "4\n");  // COM11 fits six characters

    // The stale entry must be gone afterwards, so the list is cleared before filling.
    std::vector<std::string> ports = {"stale"};
    listComPorts(folders, ports);
    // Links come first in name order, then COM, USB and ACM ports in numeric order. ttyS1 would
    // give COM2, which a link already gives, and COM2 appears once. ACM100000 is longer than six
    // characters.
    EXPECT_EQ(ports, (std::vector<std::string>{"COM2", "SIM1", "COM1", "COM11", "USB0", "USB10", "ACM1"}));

    // An empty links path and missing device folders give an empty list, which also clears the
    // previous result.
    PortFolders nothing{"", folder.File("none"), folder.File("none")};
    listComPorts(nothing, ports);
    EXPECT_TRUE(ports.empty());
    // The master is held open until both listings are done, since the slave terminal exists only
    // while it is open.
    close(master);
}

}  // namespace
