#pragma once
// A picture of the terrain with the geographic coordinates of its edges, read
// from a ".map" file: the picture's file name, then top, left, bottom and
// right, separated by any white space.

#include <string>

#include "app/views/map/IMap.h"

class RasterMap : public IMap {
public:
    int kind() const override { return 0; }

    // Reads the ".map" file at `path` (narrow text). A file that cannot be
    // opened changes nothing; a damaged one sets the members read before the
    // damage. A picture name without a folder is taken from the file's folder.
    // Tells whether the picture's name and all four bounds were read.
    bool load(const std::string& path);

    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    // Narrow text.
    std::string imagePath;
};
