/*
 * Checks for a Modbus slave by building a short-lived master at the stream's baud rate and reading
 * input register 1 from the unit. A value of at least 1 means a slave is present.
 */
#include "devices/modbus/ModBusProbe.h"

#include "common/InterfacePtr.h"
#include "devices/ModBusLowLevelFactory.h"

namespace Linkora {

namespace {

const uint16_t kPresenceInput = 1;

}  // namespace

CommonData::MB_SERIAL_INFO SerialInfoOf(IDataStream* stream)
{
    CommonData::MB_SERIAL_INFO info;
    FillSerialInfo(0, stream->GetBaudRate(), info);
    return info;
}

short ReadPresence(IModBusLowLevel* master, unsigned address)
{
    short presence = -1;
    master->ReadInputRegister(uint8_t(address & 0xFF), kPresenceInput, &presence);
    return presence;
}

bool ProbeModBus(IDataStream* stream, unsigned address)
{
    // The master exists only for this call, held by an InterfacePtr.
    Common::InterfacePtr<IModBusLowLevel> master(ModBusLowLevelFactory::CreateInstance(SerialInfoOf(stream), stream));
    return ReadPresence(master, address) >= 1;
}

}  // namespace Linkora
