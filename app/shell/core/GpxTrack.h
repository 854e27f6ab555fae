#pragma once
// A stored GPS track as a GPX 1.1 file that map and navigation programs open.

#include <string>
#include <vector>

#include "common/CommonData.h"

// One "trkpt" per record, in order; a record at latitude or longitude exactly
// 0 carries no fix and is left out, as is one outside the coordinate ranges
// or not a number. False when the file cannot be written,
// which then stays as it was.
bool writeGpxTrack(const std::string& fileName, const std::vector<CommonData::GPSData>& records);
