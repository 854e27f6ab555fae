// The view base and its filter bar, the containers, the factories, the
// progress form and the desktop program's helpers the views rely on.

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "app/core/SettingsKeys.h"
#include "app/reports/ComputationStop.h"
#include "app/views/BackgroundWork.h"
#include "app/views/DateTimeConversion.h"
#include "app/views/NarrowText.h"
#include "app/views/ObjectView.h"
#include "app/views/ProgressForm.h"
#include "app/views/ReportGraphView.h"
#include "app/views/ReportGroupView.h"
#include "app/views/ReportTableView.h"
#include "app/views/ViewClock.h"
#include "app/views/ViewFactory.h"
#include "app/views/ViewSettings.h"
#include "app/views/map/ReportMapView.h"
#include "tests/app/views/ViewTestSupport.h"

using ViewTests::W;

namespace {

QString text(const CommonData::DateTime& t)
{
    return QString::asprintf("%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute, t.second);
}

// An object view that counts its refreshes.
class CountingView : public ObjectView {
public:
    CountingView() : ObjectView(nullptr) {}
    void refresh() override { ++refreshes; }
    using ObjectView::beginEditor;
    using ObjectView::filterButton;
    using ObjectView::presetSelector;
    int refreshes = 0;
};

}  // namespace

class ViewBaseTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        setViewClock([] { return QDateTime(QDate(2009, 3, 31), QTime(12, 0, 0)); });
    }

    void cleanup() { setViewClock(nullptr); }

    // The program ends while a view computes: the computation is asked to
    // stop instead of being waited out.
    void backgroundWorkStopsWhenTheApplicationQuits()
    {
        bool stopped = false;
        bool returned = false;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [] { QCoreApplication::quit(); });
            runInBackground([&] {
                // Far longer than any test: only the stop can end it.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
                try {
                    while (std::chrono::steady_clock::now() < deadline) {
                        VariableLibrary::stopComputationIfAsked();
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                } catch (const VariableLibrary::ComputationStopped&) {
                    stopped = true;
                    throw;
                }
            });
            returned = true;
        });
        // Its end lets later loops of this test program run again.
        QCoreApplication::exec();
        QVERIFY(returned);
        QVERIFY(stopped);
    }

    // A wait of the work that the stop cannot reach (a database call) is
    // ended by the interrupt the program sets, made until the work has ended.
    void backgroundWorkWaitingBeyondTheStopIsInterruptedWhenTheApplicationQuits()
    {
        std::mutex mutex;
        std::condition_variable wake;
        int interrupts = 0;
        bool ended = false;
        setBackgroundWorkInterrupt([&] {
            std::lock_guard<std::mutex> lock(mutex);
            ++interrupts;
            wake.notify_all();
        });
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [] { QCoreApplication::quit(); });
            runInBackground([&] {
                std::unique_lock<std::mutex> lock(mutex);
                // Two waits in turn, as work may begin another call after one
                // was ended; far longer than any test unless interrupted.
                for (int wait = 1; wait <= 2; ++wait)
                    wake.wait_for(lock, std::chrono::minutes(2), [&] { return interrupts >= wait; });
                ended = interrupts >= 2;
            });
        });
        QCoreApplication::exec();
        setBackgroundWorkInterrupt(nullptr);
        QVERIFY(ended);
    }

    void newViewShowsTheLast24HoursWithTheRangeOn()
    {
        CountingView view;
        QCOMPARE(view.presetSelector()->currentText(), QStringLiteral("Сегодняшний день"));
        QCOMPARE(text(view.begin()), QStringLiteral("30.03.2009 12:00:00"));
        QCOMPARE(text(view.end()), QStringLiteral("31.03.2009 12:00:00"));
        QVERIFY(view.useRange());
        QCOMPARE(view.refreshes, 0);
        // In the operator's form from the start, month names in Russian.
        QCOMPARE(view.beginEditor()->text(), QStringLiteral("30.03.2009 12:00:00"));
        QCOMPARE(view.beginEditor()->locale().language(), QLocale::Russian);
    }

    void presets_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::newRow("yesterday") << 0 << "30.03.2009 00:00:00" << "30.03.2009 23:59:59";
        QTest::newRow("today") << 1 << "31.03.2009 00:00:00" << "31.03.2009 23:59:59";
        QTest::newRow("24 hours") << 2 << "30.03.2009 12:00:00" << "31.03.2009 12:00:00";
        QTest::newRow("week") << 3 << "24.03.2009 00:00:00" << "31.03.2009 23:59:59";
        QTest::newRow("month, last day of February") << 4 << "28.02.2009 00:00:00" << "31.03.2009 23:59:59";
        QTest::newRow("year") << 5 << "31.03.2008 00:00:00" << "31.03.2009 23:59:59";
    }

    void presets()
    {
        QFETCH(int, index);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        CountingView view;
        view.presetSelector()->setCurrentIndex(index == 1 ? 0 : 1);
        view.refreshes = 0;
        view.presetSelector()->setCurrentIndex(index);
        QCOMPARE(text(view.begin()), begin);
        QCOMPARE(text(view.end()), end);
        QVERIFY(view.useRange());
        QCOMPARE(view.refreshes, 1);
    }

    void filterOffPresetsAndEditsRefreshNothing()
    {
        CountingView view;
        view.filterButton()->click();
        QVERIFY(!view.useRange());
        QCOMPARE(view.refreshes, 1);  // unchecking refreshes over all records

        view.presetSelector()->setCurrentIndex(4);
        QCOMPARE(text(view.begin()), QStringLiteral("28.02.2009 00:00:00"));
        view.beginEditor()->setDateTime(QDateTime(QDate(2009, 1, 1), QTime(1, 2, 3)));
        QCOMPARE(text(view.begin()), QStringLiteral("01.01.2009 01:02:03"));
        QVERIFY(!view.useRange());
        QCOMPARE(view.refreshes, 1);

        view.filterButton()->click();
        QVERIFY(view.useRange());
        QCOMPARE(view.refreshes, 2);
        view.beginEditor()->setDateTime(QDateTime(QDate(2009, 1, 2), QTime(1, 2, 3)));
        QCOMPARE(view.refreshes, 3);
        // The value the editor already shows: no editor signal, no refresh.
        view.setBegin(view.begin());
        QCOMPARE(view.refreshes, 3);
    }

    void lockedFilterRefreshesOnceOnUnlock()
    {
        CountingView view;
        view.lockFilter();
        view.beginEditor()->setDateTime(QDateTime(QDate(2009, 1, 2), QTime(1, 2, 3)));
        QCOMPARE(view.refreshes, 0);
        view.unlockFilter();
        QCOMPARE(view.refreshes, 1);
    }

    void factoryCreatesByReportType()
    {
        QWidget parent;
        Report report;
        report.Name = W("Имя");
        for (int type : {0, 5, -1}) {
            report.Type = type;
            QVERIFY2(!createReportView(report, &parent), qPrintable(QString::number(type)));
        }
        report.Type = GraphReport;
        QVERIFY(qobject_cast<ReportGraphView*>(createReportView(report, &parent)));
        report.Type = TableReport;
        ReportView* table = createReportView(report, &parent);
        QVERIFY(qobject_cast<ReportTableView*>(table));
        Report held;
        table->report(held);
        QCOMPARE(held.Name, report.Name);
        QCOMPARE(table->parentWidget(), &parent);
        report.Type = GroupReport;
        QVERIFY(qobject_cast<ReportGroupView*>(createReportView(report, &parent)));
        report.Type = MapReport;
        QVERIFY(qobject_cast<ReportMapView*>(createReportView(report, &parent)));
        QCOMPARE(Views::applicationVersionText(), QStringLiteral("2.3.4a Сборка 1"));
    }

    void progressForm()
    {
        QWidget parent;
        parent.show();
        ProgressForm form(&parent);
        form.show();
        form.setStateWithoutBar(W("Анализ данных").c_str(), W("Подождите пожалуйста...").c_str(), false);
        QCOMPARE(form.windowTitle(), QStringLiteral("Анализ данных"));
        QCOMPARE(form.lbText->text(), QStringLiteral("Подождите пожалуйста..."));
        QVERIFY(!form.progressBar->isVisible());
        QVERIFY(!form.btCancel->isVisible());

        form.setState("t", "x", true);
        QVERIFY(form.btCancel->isVisible());
        QVERIFY(!form.progressBar->isVisible());  // keeps its visibility
        QTest::mouseClick(form.btCancel, Qt::LeftButton);
        QVERIFY(form.cancelled);
        QVERIFY(form.isVisible());
        form.setState("t", "x", false);
        QVERIFY(!form.cancelled);
    }

    void narrowTextAndTimes()
    {
        const std::string narrow = W("Все группы: ёЁ №");
        QCOMPARE(fromNarrow(narrow), QStringLiteral("Все группы: ёЁ №"));
        QCOMPARE(toNarrow(QStringLiteral("Все группы: ёЁ №")), narrow);
        QCOMPARE(toNarrow(QStringLiteral("日")), std::string("?"));

        CommonData::DateTime t;
        t.msecond = 7;
        qDateTimeToDateTime(QDateTime(QDate(2009, 3, 1), QTime(10, 20, 30, 999)), t);
        QCOMPARE(text(t), QStringLiteral("01.03.2009 10:20:30"));
        QCOMPARE(int(t.msecond), 7);
        QDateTime back;
        dateTimeToQDateTime(t, back);
        QCOMPARE(back, QDateTime(QDate(2009, 3, 1), QTime(10, 20, 30, 0)));
    }

    void shiftSettings()
    {
        QSettings settings(Settings::Organization, Settings::Application);
        settings.clear();
        settings.sync();
        QCOMPARE(readShiftBegin(), QTime(0, 0));
        QCOMPARE(readShiftHourCount(), 8);
        settings.setValue(Settings::ShiftBeginKey, QStringLiteral("08:30"));
        settings.setValue(Settings::ShiftHourCountKey, 12);
        settings.sync();
        QCOMPARE(readShiftBegin(), QTime(8, 30));
        QCOMPARE(readShiftHourCount(), 12);
        settings.clear();
    }

    void resourceImages()
    {
        QWidget parent;
        CountingView view;  // a view registers the images
        for (const char* name :
             {"add", "edit", "delete", "clear", "disk", "refresh", "printer", "excel", "folder", "Gear Alt", "Connect",
              "viewmag+", "viewmag-", "viewmagfit", "glonass", "track", "stop", "gps_data", "point_data",
              "control_play", "control_stop"}) {
            const QString path = QStringLiteral(":/Resources/%1.png").arg(QLatin1String(name));
            QVERIFY2(!QPixmap(path).isNull(), qPrintable(path));
        }
    }
};

int main(int argc, char** argv)
{
    ViewBaseTest test;
    return ViewTests::runTests(test, argc, argv);
}

#include "ViewBaseTest.moc"
