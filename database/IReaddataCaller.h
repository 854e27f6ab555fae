#pragma once
// Delivery of GPS records one by one to receivers, for the record reader that
// hands records over instead of filling a vector.

#include <boost/signals2/trackable.hpp>

#include "common/CommonData.h"

namespace Vaultra {

// Receiver of GPS records; its connections end when it is destroyed.
class readgpsdata_callback : public boost::signals2::trackable {
public:
    virtual ~readgpsdata_callback() = default;
    virtual void OnReadGPSData(CommonData::DateTime& time, CommonData::GPSData& record) = 0;
};

class IReaddata_caller {
public:
    virtual void ConnectReadCallback(readgpsdata_callback* callback) = 0;
    virtual void DisconnectReadCallback(readgpsdata_callback* callback) = 0;

protected:
    ~IReaddata_caller() = default;
};

}  // namespace Vaultra
