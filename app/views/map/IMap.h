#pragma once
// A map the renderer draws a track over: the GPS records to draw, filled by
// the map report view, and the kind of map. Reference counted; holders use
// Common::InterfacePtr<IMap>.

#include <vector>

#include "common/CommonData.h"
#include "common/Ref.h"

class IMap : public Common::RefImpl {
public:
    // In the order the database returned them.
    std::vector<CommonData::GPSData> records;

    // 0 for a raster map, the only kind there is.
    virtual int kind() const = 0;
};
