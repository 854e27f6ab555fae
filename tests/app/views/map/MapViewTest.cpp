// The map report on a real database: the scene of an object's track, the
// settings that colour it, playback, the panels, rebuilds asked for while a
// build runs, and printing.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <memory>

#include "app/core/SettingsKeys.h"
#include "app/views/ChildWindow.h"
#include "app/views/DateTimeConversion.h"
#include "app/views/MainWindowRegistry.h"
#include "app/views/ProgressForm.h"
#include "app/views/ViewFactory.h"
#include "app/views/map/MapCanvas.h"
#include "app/views/map/MapItems.h"
#include "app/views/map/RasterMap.h"
#include "app/views/map/ReportMapView.h"
#include "tests/app/views/ViewTestSupport.h"
#include "tests/app/views/map/MapTestSupport.h"

using MapTests::pixel;
using ViewTests::W;

namespace {

std::string gpsRow(int serial, const char* time, int speed, const char* latitude, const char* longitude)
{
    return "insert into GPS values(gen_id(Gen_GPS_ID, 1), " + std::to_string(serial) + ", '" + time + "', " +
           std::to_string(speed) + ", 0, " + latitude + ", " + longitude + ");\n";
}

std::string fill()
{
    std::string sql;
    for (int serial : {1001, 1002, 1003, 1004, 1005, 1006})
        sql += "insert into Device(SN, Name, CardCode) values(" + std::to_string(serial) + ", 'Truck', 0);\n";
    // The track: 37.625 to 38.0 along 55.75, exact in 32-bit reals.
    sql += gpsRow(1001, "2009-03-01 10:00:00", 50, "55.75", "37.625");
    sql += gpsRow(1001, "2009-03-01 10:01:00", 75, "55.75", "37.75");
    // 130 km/h as the logger's signed byte leaves it in the database.
    sql += gpsRow(1001, "2009-03-01 10:02:00", -126, "55.75", "37.875");
    sql += gpsRow(1001, "2009-03-01 10:03:00", 10, "55.75", "38.0");
    sql += "insert into IntTag values(gen_id(Gen_IntTag_ID, 1), 1001, '2009-03-01 10:00:00', 5, 10);\n";
    sql += "insert into IntTag values(gen_id(Gen_IntTag_ID, 1), 1001, '2009-03-01 10:02:00', 5, 20);\n";
    // Playback gaps.
    for (const char* time : {"2009-03-01 09:59:00", "2009-03-01 10:00:00", "2009-03-01 10:05:00"})
        sql += gpsRow(1002, time, 10, "55.75", "37.75");
    for (const char* time : {"2009-03-01 09:59:00", "2009-03-01 10:00:00", "2009-03-01 10:00:00"})
        sql += gpsRow(1003, time, 10, "55.75", "37.75");
    for (const char* time : {"2009-03-01 09:59:00", "2009-03-01 10:00:00", "2009-03-31 10:00:00"})
        sql += gpsRow(1004, time, 10, "55.75", "37.75");
    for (int minute = 0; minute < 10; ++minute)
        sql += gpsRow(1005, ("2009-03-01 10:0" + std::to_string(minute) + ":00").c_str(), 10, "55.75", "37.75");
    sql += gpsRow(1006, "2009-03-01 10:00:00", 10, "55.75", "37.75");
    return sql;
}

Report mapReport(const std::string& mapFile)
{
    Report report;
    report.Name = W("Карта");
    report.Type = MapReport;
    report.UseScale = false;
    report.MapFile = mapFile;
    report.Variables = {ViewTests::tagVariable("A<B", 5, 1)};
    return report;
}

std::unique_ptr<ReportMapView> openMap(const Report& report, Vaultra::IDatabase* db, int serial)
{
    std::unique_ptr<ReportMapView> view(qobject_cast<ReportMapView*>(createReportView(report, nullptr)));
    view->setDatabase(db);
    view->assignObjectId(serial);
    view->setObjectName("Truck");
    CommonData::DateTime from{}, to{};
    qDateTimeToDateTime(QDateTime(QDate(2009, 3, 1), QTime(0, 0)), from);
    qDateTimeToDateTime(QDateTime(QDate(2009, 4, 1), QTime(0, 0)), to);
    view->setBegin(from);
    view->setEnd(to);
    view->setUseRange(true);
    view->analyse();
    view->updateView();
    if (!MapTests::waitForPicture(view->renderer()))
        qFatal("the map's picture never came");
    return view;
}

void writeSetting(const char* key, int value)
{
    QSettings settings(Settings::Organization, Settings::Application);
    settings.setValue(key, value);
    settings.sync();
}

// The map each painting of a waiting notice found shown.
class NoticePaints : public QObject {
public:
    explicit NoticePaints(ReportMapView& view) : view_(view) { qApp->installEventFilter(this); }
    ~NoticePaints() override { qApp->removeEventFilter(this); }
    QList<const IMap*> maps;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<ProgressForm*>(watched))
            maps.append(view_.renderer().map());
        return false;
    }

private:
    ReportMapView& view_;
};

int greenPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            count += c.green() > 200 && c.red() < 60 && c.blue() < 60 ? 1 : 0;
        }
    return count;
}

}  // namespace

class MapViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ViewTests::TelemetryDatabase> db;
    std::unique_ptr<ViewTests::StandInMainWindow> mainWindow;
    std::string mapFile;

private slots:
    void initTestCase()
    {
        db = std::make_unique<ViewTests::TelemetryDatabase>("map", fill());
        mainWindow = std::make_unique<ViewTests::StandInMainWindow>();
        registerMainWindow(mainWindow.get());
        mapFile = MapTests::standardMap();
    }

    void cleanupTestCase()
    {
        registerMainWindow(nullptr);
        mainWindow.reset();
        db.reset();
    }

    void cleanup() { QSettings(Settings::Organization, Settings::Application).clear(); }

    void trackSceneAndSettings()
    {
        auto view = openMap(mapReport(mapFile), db->get(), 1001);
        auto* map = dynamic_cast<RasterMap*>(view->renderer().map());
        QVERIFY(map);
        QCOMPARE(QString::fromStdString(map->imagePath),
                 QString::fromStdString(ViewTests::runFolder().File("x/x.png")));
        QCOMPARE(map->records.size(), size_t(4));

        QImage image = MapTests::renderScene(view->renderer());
        QCOMPARE(pixel(image, 375, 250), QColor("#00FF00"));
        QCOMPARE(pixel(image, 625, 250), QColor("#FFFF00"));
        QCOMPARE(pixel(image, 875, 250), QColor("#FF0000"));
        QCOMPARE(pixel(image, 375, 200), QColor("#FFFFFF"));
        QCOMPARE(view->renderer().markers().size(), 2);
        QCOMPARE(view->renderer().markers()[0]->kind, 0);
        QCOMPARE(view->renderer().markers()[0]->pos(), QPointF(250, 250));
        QCOMPARE(view->renderer().markers()[1]->kind, 1);
        QCOMPARE(view->renderer().markers()[1]->pos(), QPointF(1000, 250));
        // The slider starts at the second record.
        QCOMPARE(view->renderer().positionMarker()->pos(), QPointF(500, 250));

        writeSetting(Settings::GreenTrackSpeedKey, 80);
        emit mainWindow->settingsChanged();
        QCOMPARE(view->renderer().greenSpeed(), 80);
        QCOMPARE(pixel(MapTests::renderScene(view->renderer()), 625, 250), QColor("#00FF00"));

        // Unchecking the track leaves the picture and the position marker.
        view->action(ReportMapView::TrackAction)->trigger();
        QVERIFY(view->renderer().markers().isEmpty());
        QCOMPARE(pixel(MapTests::renderScene(view->renderer()), 375, 250), QColor("#FFFFFF"));
        QCOMPARE(view->renderer().positionMarker()->scene(), view->renderer().scene());
    }

    void unusableMapFilesSaySo_data()
    {
        const std::string folder = ViewTests::runFolder().File("problems");
        MapTests::writeFile(folder + "/nopicture.map", "gone.png 56.0 37.5 55.5 38.0\n");
        MapTests::writeFile(folder + "/notapicture.map", "text.png 56.0 37.5 55.5 38.0\n");
        MapTests::writeFile(folder + "/text.png", "no picture in here");
        MapTests::writeFile(folder + "/corrupt.map", "corrupt.png 56.0 37.5 55.5 38.0\n");
        MapTests::writeCorruptPicture(folder + "/corrupt.png", 1000, 500);
        // Refused from their headers, before any pixel is decoded: what is
        // behind them does not matter.
        MapTests::writeFile(folder + "/huge.map", "huge.png 56.0 37.5 55.5 38.0\n");
        MapTests::writePngHeader(folder + "/huge.png", 20000, 20000);
        MapTests::writeFile(folder + "/wholebig.map", "wholebig.ppm 56.0 37.5 55.5 38.0\n");
        MapTests::writeFile(folder + "/wholebig.ppm", "P6\n8000 8000\n255\n");
        MapTests::writeFile(folder + "/damaged.map", "x.png 56.0 west\n");
        MapTests::writeFile(folder + "/empty.map", "");
        QTest::addColumn<QString>("mapFile");
        QTest::addColumn<QString>("notice");
        const QString base = QString::fromStdString(folder);
        QTest::newRow("fine") << QString::fromStdString(mapFile) << QString();
        QTest::newRow("no map file in the report") << QString() << QStringLiteral("В отчёте не указан файл карты.");
        QTest::newRow("map file missing")
            << base + "/gone.map" << QStringLiteral("Файл карты не найден: ") + base + "/gone.map";
        QTest::newRow("picture missing") << base + "/nopicture.map"
                                         << QStringLiteral("Рисунок карты не найден: ") + base + "/gone.png";
        QTest::newRow("picture unreadable")
            << base + "/notapicture.map" << QStringLiteral("Рисунок карты не читается: ") + base + "/text.png";
        QTest::newRow("picture corrupt behind a sound header")
            << base + "/corrupt.map" << QStringLiteral("Рисунок карты не читается: ") + base + "/corrupt.png";
        QTest::newRow("picture too large")
            << base + "/huge.map"
            << QStringLiteral(
                   "Рисунок карты слишком велик (20000 x 20000 точек, допускается не более 100 млн точек): ") +
                   base + "/huge.png";
        // Its reader decodes it whole before reducing it.
        QTest::newRow("picture too large to decode whole")
            << base + "/wholebig.map"
            << QStringLiteral("Рисунок карты слишком велик (8000 x 8000 точек, допускается не более 50 млн точек): ") +
                   base + "/wholebig.ppm";
        // Known by their content, whatever their name: an SVG is parsed
        // whole, however large it unpacks to, only to tell its size.
        const QByteArray svg(
            "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><rect width='100' "
            "height='100'/></svg>");
        const std::pair<const char*, QByteArray> vectors[] = {{"svg", svg}, {"svgz", MapTests::gzipped(svg)}};
        for (const auto& [name, bytes] : vectors) {
            MapTests::writeFile(folder + "/" + name + ".map", std::string(name) + " 56.0 37.5 55.5 38.0\n");
            MapTests::writeFile(folder + "/" + name, bytes.toStdString());
            QTest::newRow(qPrintable(QStringLiteral("%1 named without a suffix").arg(name)))
                << base + "/" + name + ".map" << QStringLiteral("Рисунок карты не читается: ") + base + "/" + name;
        }
        // A picture cut to a third: some readers fill in the rest without a
        // word. Whole, each of them loads.
        for (const char* format : {"jpeg", "png", "gif", "bmp"}) {
            const QByteArray bytes = MapTests::patternPicture(format, 1200, 900);
            for (const bool cut : {false, true}) {
                const std::string name = std::string(cut ? "cut." : "whole.") + format;
                MapTests::writeFile(folder + "/" + name + ".map", name + " 56.0 37.5 55.5 38.0\n");
                MapTests::writeFile(folder + "/" + name, (cut ? bytes.left(bytes.size() / 3) : bytes).toStdString());
                const QString path = base + "/" + QString::fromStdString(name);
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(format, cut ? "cut short" : "whole")))
                    << path + ".map" << (cut ? QStringLiteral("Рисунок карты не читается: ") + path : QString());
            }
        }
        // Refused from its size, before a byte is read: empty but for that.
        MapTests::writeFile(folder + "/bigfile.map", "bigfile.png 56.0 37.5 55.5 38.0\n");
        QFile bigFile(base + "/bigfile.png");
        QVERIFY(bigFile.open(QIODevice::WriteOnly) && bigFile.resize((qint64(512) << 20) + 1));
        bigFile.close();
        QTest::newRow("picture file too large")
            << base + "/bigfile.map"
            << QStringLiteral("Файл рисунка карты слишком велик (513 МБ, допускается не более 512 МБ): ") + base +
                   "/bigfile.png";
        QTest::newRow("damaged") << base + "/damaged.map"
                                 << QStringLiteral("Файл карты повреждён (нужны имя рисунка и четыре границы): ") +
                                        base + "/damaged.map";
        QTest::newRow("empty") << base + "/empty.map"
                               << QStringLiteral("Не удалось прочитать файл карты: ") + base + "/empty.map";
    }

    void unusableMapFilesSaySo()
    {
        QFETCH(QString, mapFile);
        QFETCH(QString, notice);
        auto view = openMap(mapReport(mapFile.toStdString()), db->get(), 1001);
        QCOMPARE(view->mapProblemLabel()->text(), notice);
        QCOMPARE(view->mapProblemLabel()->isHidden(), notice.isEmpty());
    }

    void panels()
    {
        auto view = openMap(mapReport(mapFile), db->get(), 1001);
        {
            // As the program opens it: a window maximized in its area. The map
            // takes the room, the panels keep a side.
            QMdiArea area;
            area.resize(1280, 900);
            area.show();
            auto* window = new ChildWindow(&area);
            ReportView* hosted = createReportView(mapReport(mapFile), nullptr);
            window->setWidget(hosted);
            area.addSubWindow(window);
            window->show();
            window->setWindowState(Qt::WindowMaximized);
            hosted->setDatabase(db->get());
            hosted->assignObjectId(1001);
            hosted->analyse();
            hosted->updateView();
            QVERIFY(MapTests::waitForPicture(static_cast<ReportMapView*>(hosted)->renderer()));
            QVERIFY(QTest::qWaitForWindowExposed(&area));
            auto* map = static_cast<ReportMapView*>(hosted);
            QVERIFY2(
                map->canvas()->width() > 2 * map->totalDataPanel()->width(),
                qPrintable(QStringLiteral("%1 %2").arg(map->canvas()->width()).arg(map->totalDataPanel()->width())));
        }
        view->resize(1000, 700);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QVERIFY2(view->totalDataText()->toPlainText().trimmed().startsWith(QStringLiteral("A<B:")),
                 qPrintable(view->totalDataText()->toPlainText()));
        view->on_slider_timer_timeout();
        const QString point = view->pointDataText()->toPlainText();
        // Reals read as in every window: a decimal comma, two decimals at
        // least.
        QVERIFY2(point.contains(QStringLiteral("Широта:\n55,75")), qPrintable(point));
        QVERIFY2(point.contains(QStringLiteral("Долгота:\n37,75")), qPrintable(point));
        QVERIFY2(point.contains(QStringLiteral("Скорость (км/ч):\n75")), qPrintable(point));
        QVERIFY2(point.contains(QStringLiteral("A<B:")), qPrintable(point));
        view->slider()->setValue(2);
        const QString fast = view->pointDataText()->toPlainText();
        QVERIFY2(fast.contains(QStringLiteral("Скорость (км/ч):\n130")), qPrintable(fast));

        // One record, not at the slider's start: no position, no bare "0".
        auto lone = openMap(mapReport(mapFile), db->get(), 1006);
        const QString none = lone->pointDataText()->toPlainText();
        QVERIFY2(none.contains(QStringLiteral("Широта:\n0,00")) && none.contains(QStringLiteral("Долгота:\n0,00")),
                 qPrintable(none));

        view->totalDataPanel()->close();
        QVERIFY(!view->action(ReportMapView::TotalData)->isChecked());
        view->action(ReportMapView::TotalData)->trigger();
        QVERIFY(view->totalDataPanel()->isVisible());
    }

    // With the desktop's 9-point font the panels are at their narrowest in a
    // small window, and their text is set at 10 points: the fixed captions
    // keep one line each (the speed's broke after "км/").
    void captionsStayWholeInTheNarrowestPanel()
    {
        const QFont before = QApplication::font();
        QFont desktop = before;
        desktop.setPointSize(9);
        QApplication::setFont(desktop);
        auto view = openMap(mapReport(mapFile), db->get(), 1001);
        QApplication::setFont(before);
        view->resize(300, 400);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->on_slider_timer_timeout();
        QApplication::processEvents();
        QTextDocument* document = view->pointDataText()->document();
        for (const char* caption : {"Время в точке:", "Широта:", "Долгота:", "Скорость (км/ч):"}) {
            const QTextBlock block = document->find(QString::fromUtf8(caption)).block();
            QVERIFY2(block.isValid(), caption);
            QVERIFY2(block.layout()->lineCount() == 1,
                     qPrintable(QStringLiteral("%1 on %2 lines in %3 px")
                                    .arg(QString::fromUtf8(caption))
                                    .arg(block.layout()->lineCount())
                                    .arg(view->pointDataText()->viewport()->width())));
        }
    }

    // Closing the report's window while its picture loads ends the load: it
    // never reads its file through. Meanwhile the canvas says that the
    // picture loads, and nothing is taken for a problem.
    void closingTheReportEndsItsPictureLoad()
    {
        const std::string folder = ViewTests::runFolder().File("closed");
        const int comments = 64 << 20;
        MapTests::writeSlowPicture(folder + "/slow.ppm", 1000, 500, comments);
        MapTests::writeFile(folder + "/slow.map", "slow.ppm 56.0 37.5 55.5 38.0\n");
        QMdiArea area;
        area.resize(1024, 768);
        area.show();
        auto* window = new ChildWindow(&area);
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* view = static_cast<ReportMapView*>(createReportView(mapReport(folder + "/slow.map"), nullptr));
        window->setWidget(view);
        area.addSubWindow(window);
        window->show();
        view->setDatabase(db->get());
        view->assignObjectId(1001);
        view->analyse();
        const qint64 before = MapTests::bytesReadByProcess();
        view->updateView();
        QVERIFY(view->renderer().pictureLoading());
        QCOMPARE(view->canvas()->notice(), QStringLiteral("Рисунок карты загружается..."));
        QVERIFY(view->mapProblemLabel()->isHidden());
        QPointer<ReportMapView> open(view);
        window->close();
        QVERIFY(QTest::qWaitFor([&] { return open.isNull(); }, 60000));
        const qint64 read = MapTests::bytesReadByProcess() - before;
        QVERIFY2(read < comments / 4, qPrintable(QStringLiteral("%1 bytes read").arg(read)));
    }

    // The loading notice reads whole however narrow the canvas: the default
    // layout gives the map 143 px at 1024 x 768.
    void loadingNoticeFitsTheCanvas_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("143 px") << 143;
        QTest::newRow("200 px") << 200;
        QTest::newRow("700 px") << 700;
    }

    void loadingNoticeFitsTheCanvas()
    {
        QFETCH(int, width);
        MapCanvas canvas(nullptr);
        canvas.resize(width, 300);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        canvas.setNotice(QStringLiteral("Рисунок карты загружается..."));
        auto* label = canvas.findChild<QLabel*>();
        QVERIFY(label);
        QVERIFY2(canvas.rect().contains(label->geometry()),
                 qPrintable(QStringLiteral("%1 px wide on %2 px").arg(label->width()).arg(width)));
        // The text as it is set in the room the label leaves it.
        const QRect room = label->contentsRect().marginsRemoved(
            QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
        const QRect text = label->fontMetrics().boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, label->text());
        QVERIFY2(room.contains(text), qPrintable(QStringLiteral("%1 x %2 in %3 x %4")
                                                     .arg(text.width())
                                                     .arg(text.height())
                                                     .arg(room.width())
                                                     .arg(room.height())));
    }

    void fitShowsTheWholeMap()
    {
        auto view = openMap(mapReport(mapFile), db->get(), 1001);
        view->resize(700, 500);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        MapCanvas* canvas = view->canvas();
        // The 1000 x 500 picture is wider than the canvas at 1:1.
        QVERIFY(canvas->mapFromScene(view->renderer().pictureRect()).boundingRect().width() >
                canvas->viewport()->width());
        view->action(ReportMapView::ZoomIn)->trigger();
        view->action(ReportMapView::ZoomViewSize)->trigger();
        // Scroll bars that went away widen the viewport.
        const QRect viewport = canvas->viewport()->rect();
        const QRect shown = canvas->mapFromScene(view->renderer().pictureRect()).boundingRect();
        // As large as fits, and in sight but for what the scroll range
        // leaves over at the edge (the markers reach past the picture).
        const QRect seen = shown.intersected(viewport);
        QVERIFY2(shown.width() <= viewport.width() && shown.height() <= viewport.height() &&
                     seen.width() * seen.height() >= shown.width() * shown.height() * 97 / 100,
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(viewport.width())
                                .arg(viewport.height())));
        QVERIFY2(shown.width() >= viewport.width() - 10, qPrintable(QString::number(shown.width())));
    }

    void playback_data()
    {
        QTest::addColumn<int>("serial");
        QTest::addColumn<int>("scaleIndex");
        QTest::addColumn<int>("interval");
        QTest::newRow("50x") << 1002 << 2 << 6000;
        QTest::newRow("1x") << 1002 << 0 << 300000;
        QTest::newRow("one time") << 1003 << 2 << 0;
        QTest::newRow("30 days at 1x") << 1004 << 0 << 2147483647;
    }

    void playback()
    {
        QFETCH(int, serial);
        QFETCH(int, scaleIndex);
        QFETCH(int, interval);
        auto view = openMap(mapReport(mapFile), db->get(), serial);
        QCOMPARE(view->slider()->value(), 1);
        view->playScaleBox()->setCurrentIndex(scaleIndex);
        view->action(ReportMapView::Play)->trigger();
        QVERIFY(view->playTimer().isActive());
        QCOMPARE(view->playTimer().interval(), interval);
        QVERIFY(!view->action(ReportMapView::Play)->isEnabled());
        QVERIFY(view->action(ReportMapView::Stop)->isEnabled());
        view->action(ReportMapView::Stop)->trigger();
        QVERIFY(!view->playTimer().isActive());
        QVERIFY(view->action(ReportMapView::Play)->isEnabled());
    }

    void playbackFollowsTheSliderAndTheScale()
    {
        auto view = openMap(mapReport(mapFile), db->get(), 1002);
        view->action(ReportMapView::Play)->trigger();
        QCOMPARE(view->playTimer().interval(), 6000);
        view->playScaleBox()->setCurrentIndex(0);  // restarts the step
        QCOMPARE(view->playTimer().interval(), 300000);
        view->on_play_timer_timeout();  // reaches the last record
        QCOMPARE(view->slider()->value(), 2);
        QVERIFY(!view->playTimer().isActive());
        QVERIFY(view->action(ReportMapView::Play)->isEnabled());
        QVERIFY(!view->action(ReportMapView::Stop)->isEnabled());
    }

    void sliderRange()
    {
        auto ten = openMap(mapReport(mapFile), db->get(), 1005);
        QCOMPARE(ten->slider()->minimum(), 1);
        QCOMPARE(ten->slider()->maximum(), 9);
        auto one = openMap(mapReport(mapFile), db->get(), 1006);
        QCOMPARE(one->slider()->minimum(), 0);
        QCOMPARE(one->slider()->maximum(), 0);
    }

    void workArrivingDuringAnUpdate()
    {
        // It arrives while the records are read: the track switch rebuilds
        // the map shown, the second update waits for the first and then
        // builds the other map, which finds its picture loading and builds
        // once more when it is there.
        auto view = openMap(mapReport(mapFile), db->get(), 1001);
        const std::string otherMap = MapTests::standardMap("y");
        const int builds = view->renderer().builds();
        QTimer::singleShot(0, view.get(), [&] { view->action(ReportMapView::TrackAction)->trigger(); });
        QTimer::singleShot(0, view.get(), [&] {
            view->setReport(mapReport(otherMap));
            view->updateView();
        });
        view->updateView();
        QVERIFY(MapTests::waitForPicture(view->renderer()));
        QCOMPARE(view->renderer().builds(), builds + 4);
        auto* map = dynamic_cast<RasterMap*>(view->renderer().map());
        QCOMPARE(QString::fromStdString(map->imagePath),
                 QString::fromStdString(ViewTests::runFolder().File("y/x.png")));
        QVERIFY(!view->renderer().drawTrack);
        QVERIFY(view->renderer().track()->runs.empty());
        QVERIFY(view->renderer().markers().isEmpty());
    }

    // Reading the track of a month takes seconds: the notice is drawn before,
    // while the old map still shows, and is gone once the new one is there.
    void updateShowsTheNoticeAtOnce()
    {
        auto view = openMap(mapReport(mapFile), db->get(), 1001);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        const IMap* shown = view->renderer().map();
        NoticePaints paints(*view);
        view->updateView();
        QVERIFY(!paints.maps.isEmpty());
        QCOMPARE(paints.maps.first(), shown);
        QVERIFY(view->renderer().map() != shown);
        QVERIFY(view->findChildren<ProgressForm*>().isEmpty());
    }

    void print()
    {
        auto view = openMap(mapReport(mapFile), db->get(), 1001);
        view->resize(1000, 700);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        ViewTests::AnsweringDialogs dialogs;
        dialogs.pdfAnswer = QString::fromStdString(ViewTests::runFolder().File("map.pdf"));
        view->print();
        QCOMPARE(dialogs.printDialogs, 1);
        const QString png = QString::fromStdString(ViewTests::runFolder().File("map-page"));
        ViewTests::commandOutput(
            QStringLiteral("pdftoppm -r 50 -png -f 1 -singlefile '%1' '%2'").arg(dialogs.pdfAnswer, png));
        const QImage page(png + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        QVERIFY(greenPixels(page) > 20);
    }
};

int main(int argc, char** argv)
{
    MapViewTest test;
    return ViewTests::runTests(test, argc, argv);
}

#include "MapViewTest.moc"
