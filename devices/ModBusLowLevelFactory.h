#pragma once
// Modbus masters, a new one per call.

#include "devices/IDataStream.h"
#include "devices/IModBusLowLevel.h"
#include "devices/LinkoraApi.h"
#include "devices/MBSerialInfo.h"

namespace Linkora {

// The waits a master spends on its line: for the first bytes of a reply, and,
// before a request that follows a missing reply, for the line to fall quiet.
enum class ModBusLineWait { Reply, Quiet };

class LINKORA_API ModBusLowLevelFactory {
public:
    ModBusLowLevelFactory() = delete;

    // A master with the record's settings (a mode above 2 leaves RTU) on
    // `stream`, which may be null and set later. The result carries no
    // reference for the caller: take it into a Common::InterfacePtr at once.
    static IModBusLowLevel* CreateInstance(const CommonData::MB_SERIAL_INFO& info, IDataStream* stream);

    // The process-wide waits of every master and Modbus device: the length of
    // one second of the reply time-out, the pause before each character of an
    // ASCII reply, and the pause between readings of a device's command
    // register. The lines run with 1000, 1000 and 500 ms; tests lower them.
    static void SetWaits(unsigned replySecondMs, unsigned asciiPauseMs, unsigned commandPauseMs);
    // Calls `observer` (null: nobody) as each such wait begins, on the thread
    // that waits, so that tests count waits instead of timing them.
    static void ObserveWaits(void (*observer)(ModBusLineWait));
};

}  // namespace Linkora
