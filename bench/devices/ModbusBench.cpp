// Holding registers read per second over a pseudo-terminal from one libmodbus
// RTU slave: our master against libmodbus's own master (modbus_read_registers),
// 1 and 125 registers per request. Ours runs with the poll interval
// FillSerialInfo gives at 9600 baud (2 ms) and with 0: the interval is the
// pause between the reads of a reply that came short, so a whole reply, which
// one read takes in, should cost the same with either.
//
//   build with -DNORVATH_BUILD_BENCH=ON, then: build/bin/device_bench --benchmark_filter=Modbus

#include <benchmark/benchmark.h>

#include <modbus/modbus.h>

#include <vector>

#include "common/InterfacePtr.h"
#include "common/Paths.h"
#include "devices/ModBusLowLevelFactory.h"
#include "devices/StreamFactory.h"
#include "tests/devices/peers/RtuSlave.h"
#include "tests/support/TempFolder.h"

namespace {

const int kBaudRate = 9600;

void ModbusOurMaster(benchmark::State& state)
{
    const auto count = uint16_t(state.range(0));
    TestSupport::TempFolder folder;
    TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", folder.Path().c_str());
    Peers::RtuSlave slave(1, kBaudRate);
    slave.Log().KeepLog(false);
    slave.LinkAs(Common::GetPortsFolder(), "MBBENCH");
    Common::InterfacePtr<Linkora::IDataStream> stream(
        Linkora::StreamFactory::CreateCOMPortInstance("MBBENCH", kBaudRate));
    CommonData::MB_SERIAL_INFO info;
    Linkora::FillSerialInfo(0, kBaudRate, info);
    info.pollInterval = int(state.range(1));
    Common::InterfacePtr<Linkora::IModBusLowLevel> master(Linkora::ModBusLowLevelFactory::CreateInstance(info, stream));
    std::vector<short> values;
    for (auto _ : state) {
        if (master->ReadHoldingRegisters(1, 0, count, values) != 0) {
            state.SkipWithError("read failed");
            break;
        }
    }
    state.counters["registers/s"] = benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
}

void ModbusLibmodbusMaster(benchmark::State& state)
{
    const int count = int(state.range(0));
    Peers::RtuSlave slave(1, kBaudRate);
    slave.Log().KeepLog(false);
    modbus_t* ctx = modbus_new_rtu(slave.Path().c_str(), kBaudRate, 'N', 8, 1);
    if (!ctx || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
        state.SkipWithError("libmodbus cannot open the line");
        if (ctx)
            modbus_free(ctx);
        return;
    }
    std::vector<uint16_t> values(static_cast<size_t>(count));
    for (auto _ : state) {
        if (modbus_read_registers(ctx, 0, count, values.data()) != count) {
            state.SkipWithError("read failed");
            break;
        }
    }
    state.counters["registers/s"] = benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
    modbus_close(ctx);
    modbus_free(ctx);
}

}  // namespace

BENCHMARK(ModbusOurMaster)->ArgNames({"registers", "poll_ms"})->Args({1, 2})->Args({125, 2})->Args({1, 0})->Args({125, 0})->UseRealTime();
BENCHMARK(ModbusLibmodbusMaster)->ArgName("registers")->Arg(1)->Arg(125)->UseRealTime();
