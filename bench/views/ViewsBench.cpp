// Times the graph and table views over one month of one-second records of one
// object (about 2.6 million points): analyse() and updateView() next to the
// core computing the same variables alone (create, configure, recompute). The
// figure that counts is the ratio, at most 1.25. Then the graph of all 2.6
// million points at 1920 x 1080: a full replot and a zoom step, each aimed at
// 100 ms. Runs offscreen; shares the database of report_engine_bench.

#include <QApplication>
#include <QImage>
#include <QRectF>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <qwt_plot.h>
#include <qwt_plot_renderer.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "app/reports/SourceTypes.h"
#include "app/reports/VariableFactory.h"
#include "app/views/ReportGraphView.h"
#include "app/views/ViewFactory.h"
#include "bench/reports/BenchTiming.h"
#include "bench/reports/MonthDatabase.h"

namespace {

using namespace VariableLibrary;

const int kRepeats = 3;

using BenchTiming::Median;
using BenchTiming::Seconds;

VariableDescriptor speed()
{
    VariableDescriptor d;
    d.Name = "speed";
    d.SourceType = SpeedSource;
    d.CalcType = CalcIntegral;
    d.ValType = ValTable;
    d.Visible = true;
    d.Color = "#c00000";
    return d;
}

VariableDescriptor tagSum()
{
    VariableDescriptor d;
    d.Name = "tag sum";
    d.SourceType = IntTagSource;
    d.Param1 = MonthDatabase::kCounterTag;
    d.CalcType = CalcDifferential;
    d.ValType = ValTable;
    d.Visible = true;
    d.Color = "#0000c0";
    return d;
}

Report report(int type, int scale, std::vector<VariableDescriptor> variables)
{
    Report r;
    r.Name = "bench";
    r.Type = type;
    r.UseScale = scale != 0;
    r.ScaleIntervalType = scale;
    r.ScaleIntervalValue = 1;
    r.Variables = std::move(variables);
    return r;
}

// The variables as the views configure them, computed by the core alone.
void computeAlone(Vaultra::IDatabase* db, const Report& r)
{
    for (const VariableDescriptor& d : r.Variables) {
        Common::InterfacePtr<Variable> variable = createVariable(d, db);
        variable->setSerial(MonthDatabase::kSerial);
        variable->setShiftHourCount(8);
        variable->setUseRange(false);
        variable->setScaleIntervalType(r.ScaleIntervalType);
        variable->setScaleIntervalValue(r.ScaleIntervalValue);
        variable->setUseScale(r.UseScale);
        variable->setDataContinuity(r.DataContinuity);
        variable->recompute();
    }
}

std::unique_ptr<ReportView> openView(Vaultra::IDatabase* db, const Report& r)
{
    std::unique_ptr<ReportView> view(createReportView(r, nullptr));
    view->setUseRange(false);
    view->setDatabase(db);
    view->assignObjectId(MonthDatabase::kSerial);
    return view;
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    setlocale(LC_NUMERIC, "C");
    Common::InterfacePtr<Vaultra::IDatabase> db = MonthDatabase::open();
    if (!db)
        return 1;

    std::printf("%d one-second rows; medians of %d runs, view and core in turns\n", MonthDatabase::kRows, kRepeats);
    std::printf("view: analyse() and updateView(); update: updateView() alone; core: the same variables\n"
                "created, configured and recomputed without the view\n");
    std::printf("%-6s %-16s %-5s %8s %8s %8s %7s\n", "view", "variables", "scale", "view s", "update s", "core s",
                "ratio");
    struct Case {
        const char* view;
        const char* names;
        Report report;
    };
    const Case cases[] = {
        {"graph", "speed", report(GraphReport, 0, {speed()})},
        {"graph", "speed", report(GraphReport, 1, {speed()})},
        {"table", "speed, tag sum", report(TableReport, 1, {speed(), tagSum()})},
        {"table", "speed, tag sum", report(TableReport, 2, {speed(), tagSum()})},
    };
    const char* scaleNames[] = {"none", "hour", "day"};
    double worst = 0.0;
    for (const Case& c : cases) {
        std::unique_ptr<ReportView> view = openView(db, c.report);
        std::vector<double> viewRuns, updateRuns, coreRuns;
        for (int i = 0; i < kRepeats; ++i) {
            viewRuns.push_back(Seconds([&] {
                view->analyse();
                view->updateView();
            }));
            updateRuns.push_back(Seconds([&] { view->updateView(); }));
            coreRuns.push_back(Seconds([&] { computeAlone(db, c.report); }));
        }
        const double ratio = Median(viewRuns) / Median(coreRuns);
        worst = std::max(worst, ratio);
        std::printf("%-6s %-16s %-5s %8.3f %8.3f %8.3f %7.2f\n", c.view, c.names,
                    scaleNames[c.report.ScaleIntervalType], Median(viewRuns), Median(updateRuns), Median(coreRuns),
                    ratio);
    }
    std::printf("largest ratio: %.2f (target: at most 1.25)\n", worst);

    // Every point on a full-HD plot, drawn into an image of that size.
    std::unique_ptr<ReportView> opened = openView(db, report(GraphReport, 0, {speed()}));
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

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory %.0f MB, %u cores\n", usage.ru_maxrss / 1024.0, std::thread::hardware_concurrency());
    opened.reset();
    db->Disconnect();
    return 0;
}
