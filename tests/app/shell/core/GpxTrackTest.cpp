// The GPX track file as map programs read it: the points kept and their texts,
// well-formed XML, and gpsbabel's own reading of it.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/shell/core/GpxTrack.h"
#include "tests/app/shell/support/GpxText.h"
#include "tests/support/TempFolder.h"

namespace {

using GpxTests::Fix;
using GpxTests::Matches;
using TestSupport::ReadFile;
using TestSupport::TempFolder;

// Returns std::system's status, which is 0 when the command ran and exited with 0.
int Shell(const std::string& command)
{
    return std::system(command.c_str());
}

// Each test gets its own TempFolder for the files it writes.
class GpxTrackTest : public ::testing::Test {
protected:
    TempFolder folder_;
};

TEST_F(GpxTrackTest, PointsWithAFixInOrder)
{
    const std::string path = folder_.File("track.gpx");
    // The second and fourth fixes each have a coordinate of exactly 0.0 and are dropped. -0.000001
    // is not zero, so that fix is kept.
    ASSERT_TRUE(writeGpxTrack(path, {Fix("2009-03-07 05:04:03", 55.751244f, 37.618423f),
                                     Fix("2009-03-07 05:04:04", 55.7513f, 0.0f),
                                     Fix("2009-03-07 05:04:05", -0.000001f, 37.6f),
                                     Fix("2009-03-07 05:04:06", 0.0f, 37.6f)}));
    const std::string text = ReadFile(path);

    // rfind from position 0 equals 0 only when the text starts with the declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" ?>\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("<gpx version=\"1.1\" creator=\"Lettrova\" xmlns=\"http://www.topografix.com/GPX/1/1\">"),
              std::string::npos)
        << text;
    EXPECT_EQ(Matches(text, "lat=\"([^\"]*)\""), (std::vector<std::string>{"55.751244", "-0.000001"}));
    // 37.6f held as a float prints as 37.599998 with six decimals.
    EXPECT_EQ(Matches(text, "lon=\"([^\"]*)\""), (std::vector<std::string>{"37.618423", "37.599998"}));
    EXPECT_EQ(Matches(text, "<time>([^<]*)</time>"),
              (std::vector<std::string>{"2009-03-07T05:04:03", "2009-03-07T05:04:05"}));
    // Nothing the logger does not know is written as an empty value.
    for (const char* name : {"ele", "geoidheight", "hdop", "vdop", "sat", "fix"})
        EXPECT_EQ(text.find(std::string("<") + name), std::string::npos) << name;
    // Only the first line end is checked: the first '\n' must follow a '\r'.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "line ends are CR LF";
    // xmllint --noout prints nothing and exits with 0 only for well-formed XML.
    EXPECT_EQ(Shell("xmllint --noout '" + path + "'"), 0);

    // gpsbabel reads the file as GPX and writes the same points back.
    const std::string back = folder_.File("rt.gpx");
    // TZ=UTC makes gpsbabel read the zoneless times as UTC, whatever the machine's zone.
    ASSERT_EQ(Shell("TZ=UTC gpsbabel -i gpx -f '" + path + "' -o gpx,gpxver=1.1 -F '" + back + "'"), 0);
    const std::string roundTrip = ReadFile(back);
    EXPECT_EQ(Matches(roundTrip, "<trkpt lat=\"([^\"]*)\"").size(), 2u) << roundTrip;
    // Index 0 is a time gpsbabel writes ahead of the points, so the first point's time is at index
    // 1, now with a Z.
    EXPECT_EQ(Matches(roundTrip, "<time>([^<]*)</time>").at(1), "2009-03-07T05:04:03Z") << roundTrip;
}

TEST_F(GpxTrackTest, NoPointLeftGivesAnEmptySegment)
{
    const std::string path = folder_.File("empty.gpx");
    // The only fix is at 0,0 and is dropped, so the segment is written empty and self-closing.
    ASSERT_TRUE(writeGpxTrack(path, {Fix("2009-03-07 05:04:04", 0.0f, 0.0f)}));
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("<trk>"), std::string::npos) << text;
    EXPECT_NE(text.find("<trkseg />"), std::string::npos) << text;
    EXPECT_EQ(text.find("trkpt"), std::string::npos) << text;
    EXPECT_EQ(Shell("xmllint --noout '" + path + "'"), 0);
    EXPECT_EQ(Shell("TZ=UTC gpsbabel -i gpx -f '" + path + "' -o gpx,gpxver=1.1 -F '" + folder_.File("rt.gpx") + "'"),
              0);
}

TEST_F(GpxTrackTest, UnwritableFileIsReported)
{
    // The "missing" folder is never created, so the file cannot be opened and the writer returns
    // false.
    EXPECT_FALSE(writeGpxTrack(folder_.File("missing/track.gpx"), {Fix("2009-03-07 05:04:03", 55.0f, 37.0f)}));
}

}  // namespace
