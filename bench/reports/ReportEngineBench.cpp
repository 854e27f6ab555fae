// Times the report variables over one month of one-second GPS and integer-tag
// records of one object (about 2.6 million rows each) next to fetching the same
// rows through IDatabase alone. The figure that counts is the ratio: what the
// computation adds to the fetch.
//
// The database is built once and kept (default: ./report-bench/month.fdb under
// the working folder, or the folder in $NORVATH_BENCH_FOLDER).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/reports/Report.h"
#include "app/reports/Scale.h"
#include "app/reports/SeriesComputation.h"
#include "app/reports/SourceReadings.h"
#include "app/reports/VariableFactory.h"
#include "bench/reports/BenchTiming.h"
#include "bench/reports/MonthDatabase.h"
#include "common/InterfacePtr.h"

namespace {

using namespace VariableLibrary;

using MonthDatabase::kCounterTag;
using MonthDatabase::kRows;
using MonthDatabase::kSerial;
// Three runs give Median a real middle value: index 1 of the sorted runs.
const int kRepeats = 3;

using BenchTiming::Median;
using BenchTiming::Seconds;

// Reads every record of one kind with no time bounds and the check flag set, as the variable does.
// Only the time matters. The row count only triggers a warning when it differs from kRows.
void Fetch(Vaultra::IDatabase* db, bool gps)
{
    std::list<CommonData::DateTimeInterval> collisions;
    size_t rows = 0;
    if (gps) {
        std::vector<CommonData::GPSData> records;
        db->GetGPSDataList(kSerial, records, nullptr, nullptr, true, collisions);
        rows = records.size();
    } else {
        std::vector<CommonData::IntTag> records;
        db->GetIntTagList(kSerial, kCounterTag, records, nullptr, nullptr, true, collisions);
        rows = records.size();
    }
    if (rows != size_t(kRows))
        std::fprintf(stderr, "fetched %zu rows\n", rows);
}

// fetch and total are medians of the alternating runs. compute comes from ComputeOnly. points is
// counted after timing.
struct Timing {
    double fetch;
    double total;
    double compute;
    size_t points;
};

// source and calcType/valType configure the variable. gps chooses which list Fetch reads, so it
// must match the source.
struct Case {
    const char* name;
    int source;
    int calcType;
    int valType;
    bool gps;
};

// Passes each sample and the expected count to a SeriesComputation. The feed functions can then
// drive the computation from vectors already in memory instead of the database.
class ComputationSink : public ReadingSink {
public:
    explicit ComputationSink(SeriesComputation& computation) : computation_(computation) {}
    void addSample(const CommonData::DateTime& time, const ValueCell& value, int kind) override
    {
        computation_.addSample(time, value, kind);
    }
    void expectReadings(size_t count) override { computation_.expectReadings(count); }

private:
    SeriesComputation& computation_;
};

// The computation alone over records already fetched: the variable's work
// without the database's, free of the fetch's noise.
double ComputeOnly(const Case& c, int scale, const std::vector<CommonData::GPSData>& gps,
                   const std::vector<CommonData::IntTag>& tags)
{
    SeriesSettings settings;
    settings.calcType = c.calcType;
    settings.valType = c.valType;
    settings.useScale = scale != 0;
    // scale 0 means no scale (the interval type is then ignored because useScale is false), 1
    // means hours, 2 means days. For example, scale = 2 gives useScale true with ScaleDays.
    settings.scaleIntervalType = scale == 1 ? ScaleHours : ScaleDays;
    settings.scaleIntervalValue = 1;
    std::vector<double> runs;
    for (int i = 0; i < kRepeats; ++i) {
        runs.push_back(Seconds([&] {
            // A fresh Series and computation each run, so results from one run never carry into
            // the next.
            Series series;
            SeriesComputation computation(settings,
                                          c.source == SpeedSource     ? KindInt
                                          : c.source == MileageSource ? KindFloat
                                                                      : KindInt,
                                          series);
            ComputationSink sink(computation);
            if (c.source == SpeedSource)
                feedSpeed(gps, sink);
            else if (c.source == MileageSource)
                feedMileage(gps, sink);
            else
                feedIntTags(tags, sink);
            // finish() runs inside the timed lambda, so closing the last interval is counted too.
            computation.finish();
        }));
    }
    return Median(runs);
}

// The fetch alone and the variable (fetch and computation) in turns, so that
// both see the same state of the caches; medians of the runs.
Timing Measure(Vaultra::IDatabase* db, const Case& c, int scale, const std::vector<CommonData::GPSData>& gpsRecords,
               const std::vector<CommonData::IntTag>& tagRecords)
{
    const bool gps = c.gps;
    VariableDescriptor d;
    d.SourceType = c.source;
    d.Param1 = kCounterTag;
    d.CalcType = c.calcType;
    d.ValType = c.valType;
    d.Visible = true;
    Common::InterfacePtr<Variable> variable = createVariable(d, db);
    variable->setSerial(kSerial);
    variable->setUseScale(scale != 0);
    variable->setScaleIntervalType(scale == 1 ? ScaleHours : ScaleDays);
    variable->setScaleIntervalValue(1);
    std::vector<double> fetches;
    std::vector<double> totals;
    for (int i = 0; i < kRepeats; ++i) {
        // Fetch and recompute alternate within each repeat, so neither one always runs on caches
        // the other has warmed.
        fetches.push_back(Seconds([&] { Fetch(db, gps); }));
        totals.push_back(Seconds([&] { variable->recompute(); }));
    }
    // ComputeOnly runs after all database timings and uses the preloaded vectors.
    Timing timing{Median(fetches), Median(totals), ComputeOnly(c, scale, gpsRecords, tagRecords), 0};
    // points counts how many times next() succeeds after first(), which is the number of values
    // the variable produced.
    variable->first();
    while (variable->next())
        ++timing.points;
    return timing;
}

}  // namespace

int main()
{
    // Line buffering makes each result row appear as soon as it is printed, even when output is
    // piped.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    Common::InterfacePtr<Vaultra::IDatabase> db = MonthDatabase::open();
    if (!db)
        return 1;

    std::vector<CommonData::GPSData> gpsRecords;
    std::vector<CommonData::IntTag> tagRecords;
    std::list<CommonData::DateTimeInterval> collisions;
    // Preloaded once, outside any timing, for ComputeOnly. The collision list is shared and not
    // read afterward.
    db->GetGPSDataList(kSerial, gpsRecords, nullptr, nullptr, true, collisions);
    db->GetIntTagList(kSerial, kCounterTag, tagRecords, nullptr, nullptr, true, collisions);

    std::printf("%d rows of each kind; medians of %d runs, fetch and variable in turns\n", kRows, kRepeats);
    std::printf("fetch: the rows through IDatabase alone; variable: recompute(), fetch included; compute: the\n"
                "computation alone over the fetched rows; added: compute / fetch\n");
    std::printf("%-8s %-5s %8s %8s %9s %8s %7s\n", "variable", "scale", "points", "fetch s", "variable s",
                "compute s", "added");
    const Case cases[] = {
        {"speed", SpeedSource, CalcIntegral, ValTable, true},
        {"mileage", MileageSource, CalcDifferential, ValTotal, true},
        {"tag sum", IntTagSource, CalcDifferential, ValTable, false},
    };
    const char* scaleNames[] = {"none", "hour", "day"};
    // Tracks the largest compute/fetch ratio across all nine case-and-scale runs for the summary
    // line.
    double worst = 0.0;
    for (const Case& c : cases) {
        for (int scale = 0; scale < 3; ++scale) {
            Timing t = Measure(db, c, scale, gpsRecords, tagRecords);
            // For example, compute 0.4 s over fetch 2.0 s gives 0.2, printed as 20.0%. This is
            // within the 25% target.
            double added = t.compute / t.fetch;
            worst = std::max(worst, added);
            std::printf("%-8s %-5s %8zu %8.3f %9.3f %8.3f %6.1f%%\n", c.name, scaleNames[scale], t.points, t.fetch,
                        t.total, t.compute, 100.0 * added);
        }
    }
    std::printf("largest addition to the fetch: %.1f%% (target: at most 25%%)\n", 100.0 * worst);
    db->Disconnect();
    return 0;
}
