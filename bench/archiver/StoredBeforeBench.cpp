// What it costs the archiver to leave out records stored before, on top of a
// month of one-second GPS records of one object (bench/reports/MonthDatabase.h,
// built on first use): a normal run of new records, records read again from
// the older lap, and the list a run of unknown outcome left. Each in a transaction rolled
// back afterwards, against reading the whole month.
//
//   build with -DNORVATH_BUILD_BENCH=ON, then: build/bin/stored_before_bench

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/reports/DateTimeMath.h"
#include "archiver/StoredBefore.h"
#include "bench/reports/MonthDatabase.h"
#include "common/TableType.h"

namespace {

using Clock = std::chrono::steady_clock;

// `count` one-second records from `first` seconds after the month's start, as
// the month database holds them or new ones past its end.
std::vector<CommonData::GPSData> Records(int64_t first, int count)
{
    std::vector<CommonData::GPSData> records;
    const int64_t base = VariableLibrary::toSeconds(MonthDatabase::start());
    for (int64_t i = first; i < first + count; ++i) {
        CommonData::GPSData fix;
        fix.Time = VariableLibrary::fromSeconds(base + i);
        const double angle = double(i) * 2e-5;
        fix.Latitude = float(55.75 + 0.05 * std::sin(angle));
        fix.Longitude = float(37.62 + 0.08 * std::cos(angle));
        fix.Speed = int32_t(20 + (i / 60) % 80);
        fix.Direction = int8_t(i % 120);
        records.push_back(fix);
    }
    return records;
}

void Time(Vaultra::IDatabase* db, const char* what, std::vector<CommonData::GPSData> records, size_t older,
          const std::vector<ArchiverService::SentList>& unknown = {}, bool remote = false)
{
    const size_t count = records.size();
    db->StartTransaction();
    size_t dropped = 0;
    std::vector<ArchiverService::SentList> sending;
    const auto start = Clock::now();
    const bool told =
        ArchiverService::DropStoredBefore(db, MonthDatabase::kSerial, int(tabGPS), records, older, unknown,
                                          int(unknown.size()), remote ? &sending : nullptr, dropped);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    db->RollbackTransaction();
    std::printf("%-58s %8zu %8zu %9.3f s%s\n", what, count, dropped, seconds, told ? "" : "  (rows not read)");
}

}  // namespace

int main()
{
    Common::InterfacePtr<Vaultra::IDatabase> db = MonthDatabase::open();
    if (!db)
        return 1;
    const int day = 86400;
    const int64_t end = MonthDatabase::kRows;
    std::printf("%-58s %8s %8s %11s\n", "run", "records", "left out", "time");
    Time(db, "a day of new records", Records(end, day), 0);
    Time(db, "the same into a remote database, its list told", Records(end, day), 0, {}, true);
    Time(db, "a day of new records, all of the older lap", Records(end, day), day);
    Time(db, "the month's last day read again as the older lap", Records(end - day, day), day);
    {
        // What a run of unknown outcome sent, as it tells it: the month's last
        // hour, which the database holds.
        std::vector<CommonData::GPSData> hour = Records(end - 3600, 3600);
        std::vector<ArchiverService::SentList> sent;
        size_t none = 0;
        // As it went out: the rows at its times then were none.
        ArchiverService::DropStoredBefore(db, MonthDatabase::kSerial, int(tabGPS), hour, 0, {}, 0, &sent, none);
        for (ArchiverService::SentList& list : sent) {
            list.before = 0;
            list.beforeHash = 0;
        }
        std::vector<CommonData::GPSData> records = Records(end - 3600, 3600);
        const std::vector<CommonData::GPSData> fresh = Records(end, day);
        records.insert(records.end(), fresh.begin(), fresh.end());
        Time(db, "the last hour left by a run of unknown outcome, then a day of new ones", records, 0, sent, true);
    }

    std::vector<CommonData::GPSData> month;
    Vaultra::IDatabase::Collisions collisions;
    const auto start = Clock::now();
    db->GetGPSDataList(MonthDatabase::kSerial, month, nullptr, nullptr, false, collisions);
    std::printf("%-58s %8zu %8s %9.3f s\n", "for comparison: the month's rows read", month.size(), "",
                std::chrono::duration<double>(Clock::now() - start).count());
    return 0;
}
