#include "database/ReaddataCallerImpl.h"

#include <boost/bind/bind.hpp>

namespace Vaultra {

namespace {

// The receiver takes its own copies, which it may change.
void Deliver(readgpsdata_callback* callback, CommonData::DateTime time, CommonData::GPSData record)
{
    callback->OnReadGPSData(time, record);
}

// Bound through boost::bind so that the receiver's trackable base ends the
// connection when the receiver is destroyed, and so that the same binding
// compares equal when it is disconnected.
auto BindReceiver(readgpsdata_callback* callback)
{
    using namespace boost::placeholders;
    return boost::bind(&Deliver, callback, _1, _2);
}

}  // namespace

void readdata_caller_impl::ConnectReadCallback(readgpsdata_callback* callback)
{
    if (callback)
        readGPSData_.connect(BindReceiver(callback));
}

void readdata_caller_impl::DisconnectReadCallback(readgpsdata_callback* callback)
{
    if (callback)
        readGPSData_.disconnect(BindReceiver(callback));
}

void readdata_caller_impl::EmitReadGPSData(const CommonData::DateTime& time, const CommonData::GPSData& record)
{
    readGPSData_(time, record);
}

}  // namespace Vaultra
