// Records per second of wall-clock time written and read through IDatabase
// (the local back-end, on an embedded database) and, beside each, the same
// statements run through the Firebird client API directly with one prepared
// statement and one message buffer: the cost of our layer is the ratio.
//
// Both paths of a kind work on the same database file: reads on one filled
// once, writes on one that grows by a batch per iteration. A first read is the
// first after attaching, alone, to a file written before: the engine's page
// cache is empty (the system's file cache is not), as when a report opens
// after a read of the devices. Every record of a
// file has a time of its own. Repetitions of all benchmarks run interleaved
// in random order, so a load that comes and goes on the machine falls on both
// paths alike; the summary compares medians.
//
// The user data folder (Vaultra.log) points to the temporary folder too.

#include <benchmark/benchmark.h>

#include <sched.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "RawClient.h"
#include "RawRecords.h"
#include "common/InterfacePtr.h"
#include "database/local/DatabaseImpl.h"

namespace {

using namespace Vaultra;

const int kDevice = 1;
const int kGpsBatch = 200000;
const int kOtherBatch = 100000;

class Folder {
public:
    Folder()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/norvath-bench-XXXXXX";
        path_ = mkdtemp(pattern.data()) ? pattern : "";
        setenv("XDG_DATA_HOME", path_.c_str(), 1);
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

Folder& BenchFolder()
{
    static Folder folder;
    return folder;
}

// A new database with the full schema and one device, reached through the
// interface and through the raw client. `next` counts the times handed out.
struct Database {
    Database()
    {
        static int count = 0;
        path = BenchFolder().Path() + "/bench" + std::to_string(++count) + ".fdb";
        instance = new DatabaseImpl;
        if (!instance->Connect("", path.c_str(), "SYSDBA", "", true))
            throw std::runtime_error("cannot create " + path);
        raw = std::make_unique<RawClient::Database>(path);
        RawClient::Transaction transaction(*raw);
        RawClient::Statement(*raw, transaction, "insert into Device(SN) values(" + std::to_string(kDevice) + ")")
            .Execute(transaction);
        transaction.Commit();
    }

    // Leaves one path attached: the engine drops its page cache when the
    // last attachment to the file goes.
    void AttachAlone(bool interface)
    {
        instance->Disconnect();
        raw.reset();
        if (interface) {
            if (!instance->Connect("", path.c_str(), "SYSDBA", "", false))
                throw std::runtime_error("cannot attach " + path);
        } else {
            raw = std::make_unique<RawClient::Database>(path);
        }
    }

    std::string path;
    Common::InterfacePtr<IDatabase> instance;
    std::unique_ptr<RawClient::Database> raw;
    int next = 0;
};

// One second apart from 2024-01-01 on, in months of 28 days: distinct and
// ascending across calls on the same database.
template <class Record>
void Stamp(std::vector<Record>& records, Database& database)
{
    for (Record& record : records) {
        const int n = database.next++;
        const int day = n / 86400;
        record.Time.year = uint16_t(2024 + day / 336);
        record.Time.month = uint8_t(1 + day / 28 % 12);
        record.Time.day = uint8_t(1 + day % 28);
        record.Time.hour = uint8_t(n / 3600 % 24);
        record.Time.minute = uint8_t(n / 60 % 60);
        record.Time.second = uint8_t(n % 60);
    }
}

template <class Record>
size_t Batch()
{
    return std::is_same<Record, CommonData::GPSData>::value ? kGpsBatch : kOtherBatch;
}

// Writes wait for the disk (the database has forced writes): a tenth of the
// read batch keeps a whole run within minutes.
template <class Record>
size_t WriteBatch()
{
    return Batch<Record>() / 10;
}

// The interface's writer and reader of each kind.
bool Add(IDatabase& db, const std::vector<CommonData::GPSData>& r) { return db.AddGPSDataList(kDevice, r); }
bool Add(IDatabase& db, const std::vector<CommonData::SysData>& r) { return db.AddSysDataList(kDevice, r); }
bool Add(IDatabase& db, const std::vector<CommonData::DieselData>& r) { return db.AddDieselDataList(kDevice, r); }
bool Add(IDatabase& db, const std::vector<CommonData::BitTag>& r) { return db.AddBitTagList(kDevice, r); }
bool Add(IDatabase& db, const std::vector<CommonData::ByteTag>& r) { return db.AddByteTagList(kDevice, r); }
bool Add(IDatabase& db, const std::vector<CommonData::IntTag>& r) { return db.AddIntTagList(kDevice, r); }
bool Add(IDatabase& db, const std::vector<CommonData::FloatTag>& r) { return db.AddFloatTagList(kDevice, r); }

CommonData::CollisionIntervals collisions;
bool Get(IDatabase& db, std::vector<CommonData::GPSData>& r)
{
    return db.GetGPSDataList(kDevice, r, nullptr, nullptr, false, collisions);
}
bool Get(IDatabase& db, std::vector<CommonData::SysData>& r)
{
    return db.GetSysDataList(kDevice, r, nullptr, nullptr, false, collisions);
}
bool Get(IDatabase& db, std::vector<CommonData::DieselData>& r)
{
    return db.GetDieselDataList(kDevice, 0, r, nullptr, nullptr, false, collisions);
}
bool Get(IDatabase& db, std::vector<CommonData::BitTag>& r)
{
    return db.GetBitTagList(kDevice, 0, r, nullptr, nullptr, false, collisions);
}
bool Get(IDatabase& db, std::vector<CommonData::ByteTag>& r)
{
    return db.GetByteTagList(kDevice, 0, r, nullptr, nullptr, false, collisions);
}
bool Get(IDatabase& db, std::vector<CommonData::IntTag>& r)
{
    return db.GetIntTagList(kDevice, 0, r, nullptr, nullptr, false, collisions);
}
bool Get(IDatabase& db, std::vector<CommonData::FloatTag>& r)
{
    return db.GetFloatTagList(kDevice, 0, r, nullptr, nullptr, false, collisions);
}

// The raw paths: what the interface's writer and reader do, in one
// transaction with one prepared statement each.
template <class Record>
void RawInsert(RawClient::Database& database, const std::vector<Record>& records)
{
    using Kind = RawRecords::Kind<Record>;
    std::string sql = std::string("insert into ") + Kind::table + " values(GEN_ID(Gen_" + Kind::table + "_ID, 1),?,?";
    for (int i = 0; i < Kind::fields; ++i)
        sql += ",?";
    sql += ")";
    RawClient::Transaction transaction(database);
    RawClient::Statement statement(database, transaction, sql);
    statement.Set(0, kDevice);
    for (const Record& record : records) {
        statement.SetTime(1, record.Time);
        Kind::Bind(statement, record);
        statement.Execute(transaction);
    }
    transaction.Commit();
}

template <class Record>
void RawSelect(RawClient::Database& database, std::vector<Record>& records)
{
    using Kind = RawRecords::Kind<Record>;
    const bool numbered = Kind::fields == 2 || std::is_same<Record, CommonData::DieselData>::value;
    RawClient::Transaction transaction(database);
    std::vector<Record> read;
    {
        RawClient::Statement statement(database, transaction,
                                       std::string("select * from ") + Kind::table + " where Device=? " +
                                           (numbered ? " and Number=? " : "") + " order by DateTime ");
        statement.Set(0, kDevice);
        if (numbered)
            statement.Set(1, 0);
        statement.Execute(transaction);
        while (statement.Fetch()) {
            Record record;
            record.Time = statement.Time(2);
            Kind::Read(statement, record);
            read.push_back(record);
        }
    }
    transaction.Commit();
    records.swap(read);
}

// One database per kind for the warm reads and one for the first reads,
// each filled once; one per kind for the writes.
template <class Record>
void Fill(Database& database)
{
    std::vector<Record> records(Batch<Record>());
    Stamp(records, database);
    RawInsert(*database.raw, records);
}

enum class Reads { Warm, First };

template <class Record, Reads kind>
Database& ReadDatabase()
{
    static Database database;
    static bool filled = (Fill<Record>(database), true);
    (void)filled;
    return database;
}

template <class Record>
Database& WriteDatabase()
{
    static Database database;
    return database;
}

// Each path's whole write and read of a batch.
template <class Record>
bool InterfaceStore(Database& database, const std::vector<Record>& records)
{
    database.instance->StartTransaction();
    const bool stored = Add(*database.instance, records);
    database.instance->CommitTransaction();
    return stored;
}

template <class Record>
bool RawStore(Database& database, const std::vector<Record>& records)
{
    RawInsert(*database.raw, records);
    return true;
}

template <class Record>
bool InterfaceLoad(Database& database, std::vector<Record>& records)
{
    return Get(*database.instance, records);
}

template <class Record>
bool RawLoad(Database& database, std::vector<Record>& records)
{
    RawSelect(*database.raw, records);
    return true;
}

template <class Record, bool (*Store)(Database&, const std::vector<Record>&)>
void Write(benchmark::State& state)
{
    Database& database = WriteDatabase<Record>();
    std::vector<Record> records(WriteBatch<Record>());
    for (auto _ : state) {
        state.PauseTiming();
        Stamp(records, database);
        state.ResumeTiming();
        if (!Store(database, records))
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(records.size()));
}

template <class Record, bool (*Load)(Database&, std::vector<Record>&)>
void Read(benchmark::State& state)
{
    Database& database = ReadDatabase<Record, Reads::Warm>();
    std::vector<Record> records;
    for (auto _ : state) {
        if (!Load(database, records) || records.size() != Batch<Record>())
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(records.size()));
}

template <class Record, bool (*Load)(Database&, std::vector<Record>&)>
void FirstRead(benchmark::State& state)
{
    Database& database = ReadDatabase<Record, Reads::First>();
    const bool interface = Load == InterfaceLoad<Record>;
    std::vector<Record> records;
    for (auto _ : state) {
        state.PauseTiming();
        database.AttachAlone(interface);
        std::vector<Record>().swap(records);
        state.ResumeTiming();
        if (!Load(database, records) || records.size() != Batch<Record>())
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(records.size()));
}

// Names are "<Write|Read|FirstRead>/<kind>/<Interface|Raw>".
template <class Record>
void Register(const std::string& kind)
{
    auto add = [&kind](const char* operation, const char* path, void (*function)(benchmark::State&), int runs) {
        benchmark::RegisterBenchmark((std::string(operation) + "/" + kind + "/" + path).c_str(), function)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(runs)
            ->DisplayAggregatesOnly(true);
    };
    add("Write", "Interface", Write<Record, InterfaceStore<Record>>, 3);
    add("Write", "Raw", Write<Record, RawStore<Record>>, 3);
    add("Read", "Interface", Read<Record, InterfaceLoad<Record>>, 3);
    add("Read", "Raw", Read<Record, RawLoad<Record>>, 3);
    add("FirstRead", "Interface", FirstRead<Record, InterfaceLoad<Record>>, 1);
    add("FirstRead", "Raw", FirstRead<Record, RawLoad<Record>>, 1);
}

// The console report, then each operation and kind with the medians of both
// paths and the interface's time over the raw client's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            const std::string name = run.run_name.function_name;
            const size_t split = name.rfind('/');
            const auto rate = run.counters.find("items_per_second");
            if (split != std::string::npos && rate != run.counters.end())
                rates_[name.substr(0, split)][name.substr(split + 1)] = rate->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto& out = GetOutputStream();
        char line[160];
        std::snprintf(line, sizeof line, "\n%-18s %14s %14s %7s\n", "median records/s", "interface", "raw client",
                      "ratio");
        out << line;
        for (const auto& entry : rates_) {
            const double interface = entry.second.count("Interface") ? entry.second.at("Interface") : 0;
            const double raw = entry.second.count("Raw") ? entry.second.at("Raw") : 0;
            std::snprintf(line, sizeof line, "%-18s %14.0f %14.0f %7.3f\n", entry.first.c_str(), interface, raw,
                          interface > 0 ? raw / interface : 0.0);
            out << line;
        }
        out << "ratio: interface time over raw client time (1.0 = no cost of the layer)\n";
        cpu_set_t cores;
        CPU_ZERO(&cores);
        const int usable = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : -1;
        double load[1] = {-1};
        getloadavg(load, 1);
        std::snprintf(line, sizeof line, "%d of %u cores usable, load average %.2f at the end\n", usable,
                      std::thread::hardware_concurrency(), load[0]);
        out << line;
    }

private:
    std::map<std::string, std::map<std::string, double>> rates_;
};

}  // namespace

int main(int argc, char** argv)
{
    Register<CommonData::GPSData>("GPS");
    Register<CommonData::SysData>("Sys");
    Register<CommonData::DieselData>("Diesel");
    Register<CommonData::BitTag>("BitTag");
    Register<CommonData::ByteTag>("ByteTag");
    Register<CommonData::IntTag>("IntTag");
    Register<CommonData::FloatTag>("FloatTag");

    // Five repetitions, interleaved, unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, {repetitions, interleave});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
