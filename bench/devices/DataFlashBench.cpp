// Reading a whole data flash (1024 frames of 1024 bytes) from the simulated
// logger over a pseudo-terminal, as whole frames and as 64-byte pieces. The
// logger answers at once, so the figures show the library's own cost: bytes per
// second, and the reading thread's CPU time per frame and as a share of the
// wall time (the rest is waiting for the line).
//
//   build with -DNORVATH_BUILD_BENCH=ON, then: build/bin/device_bench

#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

#include "common/InterfacePtr.h"
#include "common/Paths.h"
#include "devices/DeviceFactory.h"
#include "devices/IDeviceDataFlash.h"
#include "devices/StreamFactory.h"
#include "tests/devices/sim/SimLogger.h"
#include "tests/support/TempFolder.h"

namespace {

const int kFrameSize = 1024;
const int kFrameCount = 1024;
const uint32_t kAddress = 1;

double ThreadCpuSeconds()
{
    struct timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void ReadDataFlash(benchmark::State& state)
{
    const bool split = state.range(0) != 0;
    TestSupport::TempFolder folder;
    TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", folder.Path().c_str());
    Sim::Logger logger;
    logger.KeepLog(false);
    logger.LinkAs(Common::GetPortsFolder(), "BENCH");
    Sim::Device& sim = logger.AddDevice(kAddress);
    sim.SetInt(0, 3);
    Sim::Bytes image(size_t(kFrameSize) * kFrameCount);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i * 13);
    sim.SetDataFlash(kFrameSize, image);

    Common::InterfacePtr<Linkora::IDataStream> stream(Linkora::StreamFactory::CreateCOMPortInstance("BENCH", 115200));
    Common::InterfacePtr<Linkora::IDevice> device(Linkora::DeviceFactory::CreateInstance(kAddress, stream));
    if (!device) {
        state.SkipWithError("no device");
        return;
    }
    Common::InterfacePtr<Linkora::IDeviceOption> option(device->GetOption(Linkora::optDataflash));
    auto* flash = dynamic_cast<Linkora::IDeviceDataFlash*>(option.Get());
    std::vector<uint8_t> frame(kFrameSize);

    double cpu = 0, wall = 0;
    for (auto _ : state) {
        double cpuStart = ThreadCpuSeconds(), wallStart = WallSeconds();
        for (unsigned f = 0; f < unsigned(kFrameCount); ++f) {
            if (!flash->ReadFrame(f, frame.data(), split)) {
                state.SkipWithError("frame read failed");
                return;
            }
        }
        cpu += ThreadCpuSeconds() - cpuStart;
        wall += WallSeconds() - wallStart;
        benchmark::DoNotOptimize(frame.data());
    }
    double frames = double(state.iterations()) * kFrameCount;
    state.SetBytesProcessed(int64_t(frames) * kFrameSize);
    state.counters["cpu_us_per_frame"] = cpu / frames * 1e6;
    state.counters["cpu_share"] = wall > 0 ? cpu / wall : 0;
}

BENCHMARK(ReadDataFlash)->ArgName("split")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
