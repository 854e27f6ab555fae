// Records per second written and read through IDatabase (the local back-end,
// on an embedded database) and, beside each, the same statements run directly
// through the Firebird client layer with one prepared statement: the cost of
// the interface is the ratio of the two.
//
// Every benchmark works on a database of its own in a temporary folder; the
// user data folder (Vaultra.log) points there too.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/InterfacePtr.h"
#include "database/firebird/Attachment.h"
#include "database/firebird/Statement.h"
#include "database/firebird/Transaction.h"
#include "database/local/DatabaseImpl.h"
#include "database/local/RecordFamilies.h"
#include "database/local/TimestampConversion.h"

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
// interface and directly.
struct Database {
    Database()
    {
        static int count = 0;
        path = BenchFolder().Path() + "/bench" + std::to_string(++count) + ".fdb";
        instance = new DatabaseImpl;
        if (!instance->Connect("", path.c_str(), "SYSDBA", "", true))
            throw std::runtime_error("cannot create " + path);
        Fb::ConnectionParams params;
        params.database = path;
        params.user = "SYSDBA";
        params.charset = "WIN1252";
        direct = std::make_shared<Fb::Attachment>(params);
        direct->Attach();
        auto transaction = Begin();
        Fb::Statement(transaction).ExecuteImmediate("insert into Device(SN) values(1)");
        transaction->Commit();
    }

    std::shared_ptr<Fb::Transaction> Begin()
    {
        auto transaction = std::make_shared<Fb::Transaction>(direct);
        transaction->Start();
        return transaction;
    }

    std::string path;
    Common::InterfacePtr<IDatabase> instance;
    std::shared_ptr<Fb::Attachment> direct;
};

template <class Record>
std::vector<Record> MakeRecords(int count)
{
    std::vector<Record> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Record& record = records[size_t(i)];
        record.Time.year = uint16_t(2024 + i / 500000);
        record.Time.month = uint8_t(1 + i / 40000 % 12);
        record.Time.day = uint8_t(1 + i / 1440 % 28);
        record.Time.hour = uint8_t(i / 60 % 24);
        record.Time.minute = uint8_t(i % 60);
        record.Time.second = uint8_t(i % 53);
    }
    return records;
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

// The direct path: one prepared insert, rebound and executed per record, in
// one transaction.
template <class Family>
void DirectInsert(Database& database, const std::vector<typename Family::Record>& records)
{
    auto transaction = database.Begin();
    Fb::Statement statement(transaction);
    statement.Prepare(Family::insertSql);
    statement.SetInteger(1, kDevice);
    for (const auto& record : records) {
        CommonData::DateTime time = record.Time;
        ISC_TIMESTAMP timestamp;
        ToTimestamp(time, timestamp);
        statement.SetTimestamp(2, timestamp);
        Family::BindFields(statement, record);
        statement.Execute();
    }
    transaction->Commit();
}

template <class Family>
void DirectSelect(Database& database, std::vector<typename Family::Record>& records)
{
    records.clear();
    auto transaction = database.Begin();
    {
        Fb::Statement statement(transaction);
        const bool numbered = Family::table != tabGPS && Family::table != tabSys;
        statement.Prepare(std::string("select * from ") + TableName(Family::table) + " where Device=? " +
                          (numbered ? " and Number=? " : "") + " order by DateTime ");
        statement.SetInteger(1, kDevice);
        if (numbered)
            statement.SetInteger(2, 0);
        statement.Execute();
        while (statement.Fetch()) {
            typename Family::Record record;
            ISC_TIMESTAMP timestamp;
            if (statement.GetTimestamp(3, timestamp))
                FromTimestamp(timestamp, record.Time);
            Family::ReadFields(statement, record);
            records.push_back(record);
        }
    }
    transaction->Commit();
}

template <class Family>
int Batch()
{
    return Family::table == tabGPS ? kGpsBatch : kOtherBatch;
}

template <class Family>
void InterfaceWrite(benchmark::State& state)
{
    Database database;
    const auto records = MakeRecords<typename Family::Record>(Batch<Family>());
    for (auto _ : state) {
        database.instance->StartTransaction();
        if (!Add(*database.instance, records))
            state.SkipWithError("write failed");
        database.instance->CommitTransaction();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(records.size()));
}

template <class Family>
void DirectWrite(benchmark::State& state)
{
    Database database;
    const auto records = MakeRecords<typename Family::Record>(Batch<Family>());
    for (auto _ : state)
        DirectInsert<Family>(database, records);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(records.size()));
}

template <class Family>
void InterfaceRead(benchmark::State& state)
{
    Database database;
    DirectInsert<Family>(database, MakeRecords<typename Family::Record>(Batch<Family>()));
    std::vector<typename Family::Record> records;
    for (auto _ : state) {
        if (!Get(*database.instance, records))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(records.size()));
}

template <class Family>
void DirectRead(benchmark::State& state)
{
    Database database;
    DirectInsert<Family>(database, MakeRecords<typename Family::Record>(Batch<Family>()));
    std::vector<typename Family::Record> records;
    for (auto _ : state) {
        DirectSelect<Family>(database, records);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(records.size()));
}

#define NORVATH_DATABASE_BENCH(Family)                                                                        \
    BENCHMARK_TEMPLATE(InterfaceWrite, Records::Family)->Unit(benchmark::kMillisecond)->Iterations(3);        \
    BENCHMARK_TEMPLATE(DirectWrite, Records::Family)->Unit(benchmark::kMillisecond)->Iterations(3);           \
    BENCHMARK_TEMPLATE(InterfaceRead, Records::Family)->Unit(benchmark::kMillisecond)->Iterations(5);         \
    BENCHMARK_TEMPLATE(DirectRead, Records::Family)->Unit(benchmark::kMillisecond)->Iterations(5)

NORVATH_DATABASE_BENCH(GPS);
NORVATH_DATABASE_BENCH(Sys);
NORVATH_DATABASE_BENCH(Diesel);
NORVATH_DATABASE_BENCH(BitTag);
NORVATH_DATABASE_BENCH(ByteTag);
NORVATH_DATABASE_BENCH(IntTag);
NORVATH_DATABASE_BENCH(FloatTag);

}  // namespace

BENCHMARK_MAIN();
