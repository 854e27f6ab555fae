// Writes the track files the GPX schema check validates, into the folder
// given: an ordinary track, one without a fix, and one at the edges of the
// coordinate ranges with values no fix can have.

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "app/shell/core/GpxTrack.h"
#include "tests/app/shell/support/GpxText.h"

using GpxTests::Fix;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const bool written =
        writeGpxTrack(folder + "/track.gpx",
                      {Fix("2009-03-07 05:04:03", 55.751244f, 37.618423f), Fix("2009-03-07 05:04:04", 55.7513f, 0.0f),
                       Fix("2009-03-07 05:04:05", -0.000001f, 37.6f), Fix("2009-12-31 23:59:59", -33.9f, -70.6f)}) &&
        writeGpxTrack(folder + "/no-fix.gpx", {Fix("2009-03-07 05:04:04", 0.0f, 0.0f)}) &&
        writeGpxTrack(folder + "/edges.gpx",
                      {Fix("2009-03-07 05:04:00", 90.0f, 180.0f), Fix("2009-03-07 05:04:01", -90.0f, -180.0f),
                       Fix("2009-03-07 05:04:02", 89.999999f, 179.99999f), Fix("2009-03-07 05:04:03", 90.5f, 37.0f),
                       Fix("2009-03-07 05:04:04", 55.0f, 181.0f), Fix("2009-03-07 05:04:05", nan, 37.0f),
                       Fix("2009-03-07 05:04:06", 55.0f, std::nanf(""))});
    return written ? 0 : 1;
}
