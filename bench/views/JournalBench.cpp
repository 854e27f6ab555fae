// Times an object's journal ("Данные объекта") over one month of one-second
// records of one object (about 2.6 million GPS rows, and as many integer-tag
// rows), as the operator meets it: from the view made, given the database and
// the object and its tree built, through the kind chosen with the filter off, to the table
// drawn in a 1280 x 800 window, next to the raw fetch of the same rows
// through IDatabase in the same run (the figure that counts is the ratio).
// While it opens, a 20 ms timer of the GUI thread measures the longest time
// the window could not repaint, and the time until the waiting notice is
// first drawn. Memory per row: what the process has allocated once the
// journal shows the rows, less what it had before, divided by the rows; the
// fetched rows alone for comparison.
// Runs offscreen; shares the database of report_engine_bench. Kinds on the
// command line (gps, tags) run only those.

#include <malloc.h>

#include <QApplication>
#include <QEventLoop>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/views/ObjectDataView.h"
#include "app/views/ViewFactory.h"
#include "app/views/journal/DBJournalView.h"
#include "bench/reports/BenchTiming.h"
#include "bench/reports/MonthDatabase.h"
#include "bench/views/BenchRun.h"
#include "bench/views/ViewWatches.h"
#include "database/IDatabase.h"

namespace {

using BenchTiming::Median;
using BenchTiming::Seconds;
using ViewWatches::NoticeWatch;
using ViewWatches::RepaintGap;

const int kRepeatedOpens = 2;

// What the process has allocated and not freed, in bytes: its resident size
// would not tell, as freed memory is kept for reuse.
double allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

struct Kind {
    const char* name;
    const char* node;
    bool gps;
};

// The rows the journal reads, through IDatabase alone: every record of the
// object, without the collision check; returns how many. `heldBytes`: what
// the process held more with them fetched.
size_t fetch(Vaultra::IDatabase* db, const Kind& kind, double* heldBytes = nullptr)
{
    const double before = allocatedBytes();
    std::vector<CommonData::GPSData> gps;
    std::vector<CommonData::IntTag> tags;
    Vaultra::IDatabase::Collisions collisions;
    if (kind.gps)
        db->GetGPSDataList(MonthDatabase::kSerial, gps, nullptr, nullptr, false, collisions);
    else
        db->GetIntTagList(MonthDatabase::kSerial, -1, tags, nullptr, nullptr, false, collisions);
    if (heldBytes)
        *heldBytes = allocatedBytes() - before;
    return kind.gps ? gps.size() : tags.size();
}

// The rows the journal's table shows.
int shownRows(const ObjectDataView& view)
{
    for (QTreeView* table : view.findChildren<QTreeView*>()) {
        if (table != view.journal()->typeTree() && table->model())
            return table->model()->rowCount();
    }
    return 0;
}

struct Open {
    double seconds;
    double gap;
    double notice;
    double heldBytes;
    int rows;
};

// From the view made to the kind's rows drawn, as the shell opens an object's
// data and the operator clicks the kind; the view is kept until the memory is
// measured.
Open open(Vaultra::IDatabase* db, const Kind& kind)
{
    const double before = allocatedBytes();
    RepaintGap gap;
    NoticeWatch notice;
    std::unique_ptr<ObjectDataView> view;
    const double seconds = Seconds([&] {
        view.reset(createObjectDataView(nullptr));
        view->resize(1280, 800);
        view->setDatabase(db);
        view->setObjectId(MonthDatabase::kSerial);
        view->setUseRange(false);
        view->show();
        view->updateView();
        QTreeView* tree = view->journal()->typeTree();
        const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole,
                                                           QString::fromUtf8(kind.node), 1, Qt::MatchRecursive);
        if (found.isEmpty()) {
            std::fprintf(stderr, "no node %s\n", kind.node);
            std::exit(1);
        }
        // As the filter bar does: the range (off) handed over and the
        // current kind's records read.
        tree->setCurrentIndex(found.first());
        view->refresh();
        ViewWatches::drawNow(*view);
    });
    return {seconds, gap.stop(), notice.first(), allocatedBytes() - before, shownRows(*view)};
}

}  // namespace

int main(int argc, char** argv)
{
    BenchRun::prepareOffscreen();
    QApplication application(argc, argv);
    Common::InterfacePtr<Vaultra::IDatabase> db = BenchRun::openMonth();
    if (!db)
        return 1;

    const Kind kinds[] = {{"gps", "Данные GPS", true}, {"tags", "Целые тэги", false}};
    std::printf("%d one-second rows of each kind, one object, all its records; %u cores\n", MonthDatabase::kRows,
                std::thread::hardware_concurrency());
    std::printf(
        "open: from the view made to the kind's rows drawn at 1280 x 800; fetch: the same rows through\n"
        "IDatabase alone, just before; repeated: medians of %d further opens and fetches; gap: the longest\n"
        "time the window could not repaint; notice: until the waiting notice was first drawn; B/row: what\n"
        "the process held more with the journal open, and with the fetched rows alone, per row\n",
        kRepeatedOpens);
    std::printf("%-5s %8s %8s %8s %6s %7s %8s %8s %8s %6s %9s %9s\n", "kind", "rows", "first s", "fetch s", "ratio",
                "gap s", "notice s", "again s", "fetch s", "ratio", "B/row", "fetch B/row");
    std::vector<std::string> chosen(argv + 1, argv + argc);
    for (const Kind& kind : kinds) {
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), kind.name) == chosen.end())
            continue;
        size_t fetched = 0;
        const double firstFetch = Seconds([&] { fetched = fetch(db, kind); });
        double fetchBytes = 0;
        fetch(db, kind, &fetchBytes);
        const Open first = open(db, kind);
        std::vector<double> fetches, opens;
        double gap = first.gap;
        for (int i = 0; i < kRepeatedOpens; ++i) {
            fetches.push_back(Seconds([&] { fetch(db, kind); }));
            const Open again = open(db, kind);
            opens.push_back(again.seconds);
            gap = std::max(gap, again.gap);
        }
        if (first.rows != int(fetched))
            std::fprintf(stderr, "the journal showed %d of %zu rows\n", first.rows, fetched);
        char notice[32] = "never";
        if (first.notice >= 0)
            std::snprintf(notice, sizeof notice, "%.3f", first.notice);
        std::printf("%-5s %8zu %8.2f %8.2f %6.2f %7.3f %8s %8.2f %8.2f %6.2f %9.1f %9.1f\n", kind.name, fetched,
                    first.seconds, firstFetch, first.seconds / firstFetch, gap, notice, Median(opens), Median(fetches),
                    Median(opens) / Median(fetches), first.heldBytes / double(fetched), fetchBytes / double(fetched));
    }

    BenchRun::printPeakMemory();
    db->Disconnect();
    return 0;
}
