/*
 * Opens the benchmarks' shared local database and fills it on first use with one month of
 * generated records for object kSerial. open() picks the folder, connects, and calls Fill only
 * when Built finds no record at the month's last second, so later runs reuse the file. Fill
 * registers the device, then writes kRows consecutive seconds in batches of kBatch, each batch in
 * its own transaction holding both its GPS and its tag rows. Because rows go in ascending time,
 * the last second appears only after every earlier batch has committed.
 */
#include "bench/reports/MonthDatabase.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/reports/DateTimeMath.h"
#include "database/DatabaseFactory.h"
#include "tests/database/DatabaseTestSupport.h"

namespace MonthDatabase {

namespace {

using namespace VariableLibrary;
using Clock = std::chrono::steady_clock;

// Rows per transaction: kRows is 2,592,000, so Fill commits 26 batches, the last one holding
// 92,000 rows.
const int kBatch = 100000;

void Fill(Vaultra::IDatabase* db, const std::string& path)
{
    std::printf("building one month of records (%d GPS and %d tag rows)...\n", kRows, kRows);
    // Records belong to an object: its row is written beside the instance.
    TestSupport::DirectConnection(path).AddDevice(kSerial);
    auto begin = Clock::now();
    std::vector<CommonData::GPSData> gps;
    std::vector<CommonData::IntTag> tags;
    // Row i is stamped base + i, one second after row i - 1, so the month ends at base + kRows -
    // 1.
    int64_t base = toSeconds(start());
    for (int first = 0; first < kRows; first += kBatch) {
        gps.clear();
        tags.clear();
        // std::min trims the last batch so that no row past kRows is generated.
        for (int i = first; i < std::min(kRows, first + kBatch); ++i) {
            CommonData::DateTime time = fromSeconds(base + i);
            CommonData::GPSData fix;
            fix.Time = time;
            // A slow circle round a point near Moscow, speed changing with it.
            double angle = i * 2e-5;
            fix.Latitude = float(55.75 + 0.05 * std::sin(angle));
            fix.Longitude = float(37.62 + 0.08 * std::cos(angle));
            // Speed rises by one each 60 rows and wraps within 20..99: at i = 3600, (3600 / 60) %
            // 80 = 60, so Speed is 80.
            fix.Speed = 20 + (i / 60) % 80;
            // i % 120 stays within 0..119, which fits int8_t.
            fix.Direction = int8_t(i % 120);
            gps.push_back(fix);
            CommonData::IntTag counter;
            counter.Time = time;
            counter.Number = kCounterTag;
            // The counter value goes up by one every seven seconds.
            counter.Value = i / 7;
            tags.push_back(counter);
        }
        db->StartTransaction();
        // && skips the tag write when the GPS write fails; either failure rolls back the whole
        // batch.
        bool stored = db->AddGPSDataList(kSerial, gps) && db->AddIntTagList(kSerial, tags);
        if (!stored) {
            db->RollbackTransaction();
            std::fprintf(stderr, "cannot store the records\n");
            // Batches committed before the failure stay. Built finds no last second, so the next
            // open() runs Fill again from row 0.
            std::exit(1);
        }
        db->CommitTransaction();
    }
    std::printf("built in %.1f s\n", std::chrono::duration<double>(Clock::now() - begin).count());
}

// The last second of the month is stored last: when it is there, the rest is.
bool Built(Vaultra::IDatabase* db)
{
    // The same second Fill gives its final row: start + kRows - 1.
    CommonData::DateTime last = fromSeconds(toSeconds(start()) + kRows - 1);
    std::vector<CommonData::IntTag> tags;
    std::list<CommonData::DateTimeInterval> collisions;
    return db->GetIntTagList(kSerial, kCounterTag, tags, &last, &last, false, collisions) && !tags.empty();
}

}  // namespace

CommonData::DateTime start()
{
    return CommonData::MakeDateTime(2024, 1, 1);
}

Common::InterfacePtr<Vaultra::IDatabase> open()
{
    const char* folderSetting = std::getenv("NORVATH_BENCH_FOLDER");
    std::filesystem::path folder = folderSetting ? folderSetting : "report-bench";
    std::filesystem::create_directories(folder);
    std::string path = std::filesystem::absolute(folder / "month.fdb").string();
    Common::InterfacePtr<Vaultra::IDatabase> db =
        Vaultra::DatabaseFactory::CreateLocalInstance("", path.c_str(), "SYSDBA", "masterkey", true);
    if (!db) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return nullptr;
    }
    // Only a database missing its last record is filled. An existing complete file is reused as it
    // is.
    if (!Built(db))
        Fill(db, path);
    return db;
}

}  // namespace MonthDatabase
