// What the first read of a logger costs against what the logger holds: a
// never-read logger's journal is read whole, from its write pointer round,
// and the slot at the write pointer tells whether anything older lies past
// it (before, every first read read the whole ring: the rows "full"). For a ring of 1 MB and one of 256 KB (frames of
// 1024 bytes) at several fillings, the simulated logger on a pseudo-terminal counts the frames and the bytes on the
// line, request and reply, and the line time follows at 9,600 and 115,200 baud (ten bits a byte). In the rows
// "writing", the logger writes while it is read: a record as each request is answered (about a record a second at
// 9,600 baud), or a burst of records once the tenth was; the frames it reached between two readings of its pointers
// are read again, and the frames count those too.
//
//   build with -DNORVATH_BUILD_BENCH=ON, then: build/bin/first_read_bench

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "common/InterfacePtr.h"
#include "common/Paths.h"
#include "devices/DeviceFactory.h"
#include "devices/IDeviceJournal.h"
#include "devices/StreamFactory.h"
#include "tests/devices/sim/SimJournal.h"
#include "tests/support/TempFolder.h"

namespace {

using Common::InterfacePtr;

const int kFrameSize = 1024;
const char* const kPort = "BENCH";

struct Filling {
    const char* what;
    double share;      // of the ring written, in a fresh (erased) flash
    int records;       // or a number of records
    int restartAfter;  // written when the journal restarted keeping the flash; 0: none
    int writesPerRequest = 0;
    int burst = 0;  // written once the tenth request was answered
};

struct Cost {
    size_t held = 0;
    size_t frames = 0;
    size_t lineBytes = 0;
    double seconds = 0;
    bool read = false;
};

Cost FirstRead(int frameCount, const Filling& filling, uint32_t address)
{
    Cost cost;
    Sim::Logger logger;
    logger.LinkAs(Common::GetPortsFolder(), kPort);
    Sim::Device& device = logger.AddDevice(address);
    device.SetInt(0, 3);
    Sim::JournalRing ring(device, kFrameSize, frameCount);
    const int records = filling.records > 0 ? filling.records : int(filling.share * ring.Capacity());
    for (int n = 0; n < records; ++n) {
        if (filling.restartAfter > 0 && n == filling.restartAfter)
            ring.RestartJournal({false, true, false});
        ring.Append(Sim::TagRecord(Sim::TimeWord(2024, 1, 1, 0, 0, 0), 2, 1, uint32_t(n)));
    }
    const Sim::Bytes flash = device.DataFlash();
    for (size_t at = 0; at + 16 <= flash.size(); at += 16)
        cost.held += std::any_of(flash.begin() + long(at), flash.begin() + long(at + 16),
                                 [](uint8_t byte) { return byte != 0xFF; })
                         ? 1
                         : 0;

    InterfacePtr<Linkora::IDataStream> stream(Linkora::StreamFactory::CreateCOMPortInstance(kPort, 9600));
    InterfacePtr<Linkora::IDevice> loggerDevice(Linkora::DeviceFactory::CreateInstance(address, stream));
    InterfacePtr<Linkora::IDeviceOption> option(loggerDevice ? loggerDevice->GetOption(Linkora::optJournal) : nullptr);
    auto* journal = dynamic_cast<Linkora::IDeviceJournal*>(option.Get());
    if (!journal)
        return cost;
    logger.ClearLog();
    int next = records;
    logger.OnRequestLogged([&](size_t count) {
        const int writes = filling.writesPerRequest + (count == 10 ? filling.burst : 0);
        for (int i = 0; i < writes; ++i, ++next)
            ring.Append(Sim::TagRecord(Sim::TimeWord(2024, 1, 1, 0, 0, 0), 2, 1, uint32_t(next)));
    });
    int framePtr = 0, rotationCount = 0, sessionID = 0;
    const auto start = std::chrono::steady_clock::now();
    cost.read = journal->Read(framePtr, rotationCount, sessionID, false);
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    logger.OnRequestLogged(nullptr);
    for (const Sim::Exchange& exchange : logger.Log()) {
        cost.lineBytes += exchange.request.raw.size() + exchange.reply.size();
        if (exchange.request.tag >= Sim::kFlashBase)
            ++cost.frames;
    }
    return cost;
}

}  // namespace

int main()
{
    TestSupport::TempFolder folder;
    TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", folder.Path().c_str());
    const Filling fillings[] = {
        {"empty", 0, 0, 0},
        {"300 records", 0, 300, 0},
        {"a quarter", 0.25, 0, 0},
        {"a half", 0.5, 0, 0},
        {"full", 1.0, 0, 0},
        {"lapped", 1.5, 0, 0},
        {"restarted at a half, a quarter since", 0.75, 0, 0},
        {"a quarter, writing", 0.25, 0, 0, 1, 0},
        {"full, writing", 1.0, 0, 0, 1, 0},
        {"full, writing a burst of 300", 1.0, 0, 0, 0, 300},
    };
    std::printf("%-8s %-38s %10s %8s %12s %12s %10s %10s %9s\n", "ring", "filling", "held (B)", "frames", "frames (B)",
                "line (B)", "9600 bd", "115200 bd", "pty");
    uint32_t address = 1;
    for (int frameCount : {1024, 256}) {
        for (Filling filling : fillings) {
            if (std::string(filling.what).rfind("restarted", 0) == 0)
                filling.restartAfter = int(0.5 * frameCount * kFrameSize / 16);
            const Cost cost = FirstRead(frameCount, filling, address++);
            if (!cost.read) {
                std::fprintf(stderr, "the read of %s failed\n", filling.what);
                return 1;
            }
            const double bits = double(cost.lineBytes) * 10;
            std::printf("%-8s %-38s %10zu %8zu %12zu %12zu %8.1f m %8.1f s %7.2f s\n",
                        frameCount == 1024 ? "1 MB" : "256 KB", filling.what, cost.held * 16, cost.frames,
                        cost.frames * size_t(kFrameSize), cost.lineBytes, bits / 9600 / 60, bits / 115200,
                        cost.seconds);
        }
    }
    return 0;
}
