#pragma once
// One stream per port name for the whole process.

#include "devices/IDataStream.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

class LINKORA_API StreamFactory {
public:
    StreamFactory() = delete;

    // The stream already open for `port` (exact, case-sensitive name; only its
    // stored baud rate is replaced, the line keeps its settings until the next
    // Probe), or a newly opened one; null when the port cannot be opened.
    // Accepted names: COMn (/dev/ttyS(n-1)), USBn (/dev/ttyUSBn), ACMn
    // (/dev/ttyACMn), and any name with a link in the ports folder, which wins.
    // The result carries no reference for the caller: take it into a
    // Common::InterfacePtr at once.
    static IDataStream* CreateCOMPortInstance(const char* port, int baudRate);

    // How the calling thread's last CreateCOMPortInstance went: streamOk when
    // it gave a stream; else streamAccessDenied when the user may not open the
    // port, or streamOpenFailed.
    static uint16_t GetLastOpenStatus();

    // Read and write time-out of every stream: `constantMs` plus `perByteMs` for
    // each byte asked for. The lines run with 3000 ms and 2 ms per byte; tests
    // lower them so that a silent peer costs little.
    static void SetTimeouts(unsigned constantMs, unsigned perByteMs);
    static void GetTimeouts(unsigned& constantMs, unsigned& perByteMs);
};

}  // namespace Linkora
