#pragma once
// Delivery of GPS records to the receivers connected to a database instance.

#include <boost/signals2/signal.hpp>

#include "database/IReaddataCaller.h"

namespace Vaultra {

class readdata_caller_impl : public virtual IReaddata_caller {
public:
    // Receivers are called in connection order; a receiver that is destroyed
    // is disconnected with it.
    void ConnectReadCallback(readgpsdata_callback* callback) override;
    // Removes every connection of that receiver.
    void DisconnectReadCallback(readgpsdata_callback* callback) override;

protected:
    // Each receiver gets its own copy of the time and the record.
    void EmitReadGPSData(const CommonData::DateTime& time, const CommonData::GPSData& record);

private:
    boost::signals2::signal<void(CommonData::DateTime, CommonData::GPSData)> readGPSData_;
};

}  // namespace Vaultra
