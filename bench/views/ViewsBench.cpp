// Times the report views over one month of one-second records of one object
// (about 2.6 million GPS and tag rows), as the operator meets them: from
// "execute" (the view made, given the database, the object and the month,
// analysed and updated, as the shell does) to the view drawn in a 1280 x 800
// window, next to the raw fetch of the same rows through IDatabase in the
// same run. The figure that counts is the ratio, at most 1.3, for the first
// open of each view and for repeated opens. While a view opens, a 20 ms timer
// of the GUI thread measures the longest time the window could not repaint
// (aimed at 200 ms at most). Then a refresh of each opened view, as the
// update action does: its time, the time until the waiting notice is first
// drawn (aimed at "at once") and the gap. Then the graph of all points at 1920 x 1080: a
// full replot and a zoom step, each aimed at 100 ms. Runs offscreen; shares
// the database of report_engine_bench. Names of views on the command line
// (table, group, graph, map) run only those.

#include <qwt_plot.h>
#include <qwt_plot_renderer.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QRectF>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/reports/DateTimeMath.h"
#include "app/reports/Scale.h"
#include "app/reports/SourceTypes.h"
#include "app/views/ProgressForm.h"
#include "app/views/ReportGraphView.h"
#include "app/views/ViewFactory.h"
#include "app/views/map/MapRenderer.h"
#include "app/views/map/ReportMapView.h"
#include "bench/reports/BenchTiming.h"
#include "bench/reports/MonthDatabase.h"
#include "bench/views/BenchRun.h"
#include "bench/views/ViewWatches.h"
#include "database/IDatabase.h"

namespace {

using namespace VariableLibrary;

using BenchTiming::Median;
using BenchTiming::Seconds;
using ViewWatches::NoticeWatch;
using ViewWatches::RepaintGap;

const int kRepeatedOpens = 2;

VariableDescriptor variable(const char* name, int source, int calcType, int valType, const char* colour)
{
    VariableDescriptor d;
    d.Name = name;
    d.SourceType = source;
    d.Param1 = source == IntTagSource ? MonthDatabase::kCounterTag : 0;
    d.CalcType = calcType;
    d.ValType = valType;
    d.Visible = true;
    d.Color = colour;
    return d;
}

VariableDescriptor speed(int valType = ValTable)
{
    return variable("speed", SpeedSource, CalcIntegral, valType, "#c00000");
}

VariableDescriptor tagSum(int valType = ValTable)
{
    return variable("tag sum", IntTagSource, CalcDifferential, valType, "#0000c0");
}

Report report(int type, int scale, std::vector<VariableDescriptor> variables, const std::string& mapFile = {})
{
    Report r;
    r.Name = "bench";
    r.Type = type;
    r.UseScale = scale != 0;
    r.ScaleIntervalType = scale;
    r.ScaleIntervalValue = 1;
    r.MapFile = mapFile;
    r.Variables = std::move(variables);
    return r;
}

// A white picture under the whole track, with its ".map" file.
std::string writeMap(const std::filesystem::path& folder)
{
    const std::filesystem::path picture = folder / "month.png";
    if (!std::filesystem::exists(picture)) {
        QImage image(1600, 1200, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.save(QString::fromStdString(picture.string()), "PNG");
    }
    const std::filesystem::path map = folder / "month.map";
    std::ofstream(map) << "month.png 55.81 37.53 55.69 37.71\n";
    return std::filesystem::absolute(map).string();
}

// The lists a view reads, fetched through IDatabase alone. The report
// variables read with the collision check, the map's track without it.
struct Fetch {
    bool gps;
    bool checked;
};

void fetch(Vaultra::IDatabase* db, const std::vector<Fetch>& lists, const CommonData::DateTime& from,
           const CommonData::DateTime& to)
{
    for (const Fetch& list : lists) {
        std::list<CommonData::DateTimeInterval> collisions;
        size_t rows;
        if (list.gps) {
            std::vector<CommonData::GPSData> records;
            db->GetGPSDataList(MonthDatabase::kSerial, records, &from, &to, list.checked, collisions);
            rows = records.size();
        } else {
            std::vector<CommonData::IntTag> records;
            db->GetIntTagList(MonthDatabase::kSerial, MonthDatabase::kCounterTag, records, &from, &to, list.checked,
                              collisions);
            rows = records.size();
        }
        if (rows != size_t(MonthDatabase::kRows))
            std::fprintf(stderr, "fetched %zu rows\n", rows);
    }
}

struct Open {
    double seconds;
    double gap;
};

// From "execute" to the drawn view, as the shell opens a report; the view is
// left in `view`.
Open open(Vaultra::IDatabase* db, const Report& r, const CommonData::DateTime& from, const CommonData::DateTime& to,
          std::unique_ptr<ReportView>& view)
{
    RepaintGap gap;
    const double seconds = Seconds([&] {
        view.reset(createReportView(r, nullptr));
        view->resize(1280, 800);
        view->setDatabase(db);
        view->assignObjectId(r.Type == GroupReport ? -1 : MonthDatabase::kSerial);
        view->setObjectName(r.Type == GroupReport ? Vaultra::AllGroupsName : "month");
        // The month as the range, set at once: each edit of the range of a
        // view whose range is on would analyse again.
        view->setUseRange(false);
        view->setBegin(from);
        view->setEnd(to);
        view->setUseRange(true);
        view->analyse();
        view->updateView();
        // A map's picture loads on a thread of its own: the track is drawn
        // once it is there.
        if (auto* map = qobject_cast<ReportMapView*>(view.get()); map && map->renderer().pictureLoading()) {
            QEventLoop loop;
            QObject::connect(&map->renderer(), &MapRenderer::pictureLoaded, &loop, &QEventLoop::quit);
            loop.exec();
        }
        view->show();
        ViewWatches::drawNow(*view);
    });
    return {seconds, gap.stop()};
}

Open open(Vaultra::IDatabase* db, const Report& r, const CommonData::DateTime& from, const CommonData::DateTime& to)
{
    std::unique_ptr<ReportView> view;
    return open(db, r, from, to, view);
}

struct Refresh {
    double seconds;
    double notice;
    double gap;
};

// The update action on an opened view, until the view is drawn again.
Refresh refresh(ReportView& view)
{
    RepaintGap gap;
    NoticeWatch notice;
    const double seconds = Seconds([&] {
        view.refresh();
        ViewWatches::drawNow(view);
    });
    return {seconds, notice.first(), gap.stop()};
}

}  // namespace

int main(int argc, char** argv)
{
    BenchRun::prepareOffscreen();
    QApplication application(argc, argv);
    Common::InterfacePtr<Vaultra::IDatabase> db = BenchRun::openMonth();
    if (!db)
        return 1;
    const char* folderSetting = std::getenv("NORVATH_BENCH_FOLDER");
    const std::string mapFile = writeMap(folderSetting ? folderSetting : "report-bench");
    const CommonData::DateTime from = MonthDatabase::start();
    const CommonData::DateTime to = fromSeconds(toSeconds(from) + MonthDatabase::kRows - 1);

    struct Case {
        const char* view;
        const char* variables;
        Report report;
        std::vector<Fetch> lists;
    };
    const Case cases[] = {
        {"table", "hourly speed, tag sum", report(TableReport, ScaleHours, {speed(), tagSum()}),
         {{true, true}, {false, true}}},
        {"group", "max speed, tag sum total", report(GroupReport, 0, {speed(ValMaximum), tagSum(ValTotal)}),
         {{true, true}, {false, true}}},
        {"graph", "speed, every point", report(GraphReport, 0, {speed()}), {{true, true}}},
        {"map", "track, max speed", report(MapReport, 0, {speed(ValMaximum)}, mapFile), {{true, false}, {true, true}}},
    };

    std::printf("%d one-second rows of each kind, one object, the month as the range; %u cores\n",
                MonthDatabase::kRows, std::thread::hardware_concurrency());
    std::printf("open: from execute to the view drawn at 1280 x 800; fetch: the lists the view reads, through\n"
                "IDatabase alone, just before; repeated: medians of %d further opens and fetches; gap: the\n"
                "longest time the window could not repaint\n",
                kRepeatedOpens);
    std::printf("%-6s %-25s %8s %8s %6s %7s %8s %8s %6s %7s\n", "view", "variables", "first s", "fetch s", "ratio",
                "gap s", "again s", "fetch s", "ratio", "gap s");
    // Names given on the command line (table, group, graph, map) choose the
    // cases; none runs them all.
    std::vector<std::string> chosen(argv + 1, argv + argc);
    double worstRatio = 0.0, worstGap = 0.0;
    std::vector<std::pair<const char*, Refresh>> refreshes;
    for (const Case& c : cases) {
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), c.view) == chosen.end())
            continue;
        const double firstFetch = Seconds([&] { fetch(db, c.lists, from, to); });
        std::unique_ptr<ReportView> opened;
        const Open first = open(db, c.report, from, to, opened);
        refreshes.push_back({c.view, refresh(*opened)});
        opened.reset();
        std::vector<double> fetches, opens;
        double gap = first.gap;
        for (int i = 0; i < kRepeatedOpens; ++i) {
            fetches.push_back(Seconds([&] { fetch(db, c.lists, from, to); }));
            const Open again = open(db, c.report, from, to);
            opens.push_back(again.seconds);
            gap = std::max(gap, again.gap);
        }
        const double firstRatio = first.seconds / firstFetch;
        const double againRatio = Median(opens) / Median(fetches);
        worstRatio = std::max({worstRatio, firstRatio, againRatio});
        worstGap = std::max(worstGap, gap);
        std::printf("%-6s %-25s %8.2f %8.2f %6.2f %7.3f %8.2f %8.2f %6.2f %7.3f\n", c.view, c.variables,
                    first.seconds, firstFetch, firstRatio, first.gap, Median(opens), Median(fetches), againRatio,
                    gap);
    }
    std::printf("largest ratio %.2f (target: at most 1.3), longest gap %.3f s (target: at most 0.2 s)\n",
                worstRatio, worstGap);
    std::printf("\nrefresh of the opened view (the update action): notice s: until the waiting notice is drawn\n");
    std::printf("%-6s %10s %9s %7s\n", "view", "refresh s", "notice s", "gap s");
    for (const auto& [view, r] : refreshes) {
        char notice[32] = "never";
        if (r.notice >= 0)
            std::snprintf(notice, sizeof notice, "%.3f", r.notice);
        std::printf("%-6s %10.2f %9s %7.3f\n", view, r.seconds, notice, r.gap);
        worstGap = std::max(worstGap, r.gap);
    }
    std::printf("longest gap of opens and refreshes %.3f s\n", worstGap);

    // Every point on a full-HD plot, drawn into an image of that size.
    std::unique_ptr<ReportView> opened(createReportView(report(GraphReport, 0, {speed()}), nullptr));
    opened->setDatabase(db);
    opened->assignObjectId(MonthDatabase::kSerial);
    opened->setUseRange(false);
    auto* graph = static_cast<ReportGraphView*>(opened.get());
    graph->analyse();
    graph->updateView();
    QImage image(1920, 1080, QImage::Format_RGB32);
    const auto draw = [&] {
        image.fill(Qt::white);
        QwtPlotRenderer().renderTo(graph->plot(), image);
    };
    const QRectF base = graph->zoomer()->zoomBase();
    const QRectF half(base.left() + base.width() / 4, base.top(), base.width() / 2, base.height());
    std::vector<double> replots, zoomSteps;
    for (int i = 0; i < 5; ++i) {
        replots.push_back(Seconds(draw));
        zoomSteps.push_back(Seconds([&] {
            graph->zoomer()->zoom(half);
            draw();
        }));
        graph->zoomer()->zoom(0);
    }
    std::printf("graph of %d points at 1920 x 1080: full replot %.1f ms, zoom step to the middle half %.1f ms "
                "(target: 100 ms each)\n",
                MonthDatabase::kRows, 1000.0 * Median(replots), 1000.0 * Median(zoomSteps));

    BenchRun::printPeakMemory();
    opened.reset();
    db->Disconnect();
    return 0;
}
