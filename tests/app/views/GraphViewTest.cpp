// The graph report on a real database: axis and samples, read-out, bands,
// curves as drawn, zooming with the scroll bar, printing.

#include <QApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_renderer.h>
#include <qwt_scale_div.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include "app/views/DateTimeConversion.h"
#include "app/views/GraphCurve.h"
#include "app/views/RangeExtremes.h"
#include "app/views/ReportGraphView.h"
#include "app/views/ScrollBar.h"
#include "app/views/ViewFactory.h"
#include "tests/app/views/ViewTestSupport.h"

using ViewTests::tagVariable;
using ViewTests::W;

namespace {

Report graphReport(std::vector<VariableDescriptor> variables)
{
    // A graph report titled "График" holding the given variables, with every other field at its
    // default.
    Report report;
    report.Name = W("График");
    report.Type = GraphReport;
    report.Variables = std::move(variables);
    return report;
}

std::unique_ptr<ReportGraphView> openGraph(const Report& report, Vaultra::IDatabase* db, const QDateTime& from,
                                           const QDateTime& to)
{
    // Unlike openView, this turns the range on with the given from and to, converted to CommonData
    // times, and always opens object 1001.
    std::unique_ptr<ReportGraphView> view(qobject_cast<ReportGraphView*>(createReportView(report, nullptr)));
    view->setDatabase(db);
    view->assignObjectId(1001);
    view->setObjectName(W("Truck-1"));
    CommonData::DateTime begin, end;
    qDateTimeToDateTime(from, begin);
    qDateTimeToDateTime(to, end);
    view->setBegin(begin);
    view->setEnd(end);
    view->setUseRange(true);
    view->analyse();
    view->updateView();
    return view;
}

QDateTime at(int day, int hour, int minute, int second = 0)
{
    // Times fall on the given day of March 2009 in UTC, where the test data lies.
    return QDateTime(QDate(2009, 3, day), QTime(hour, minute, second), Qt::UTC);
}

void send(QWidget* widget, QEvent::Type type, Qt::MouseButton button, const QPoint& position)
{
    // Every button but the pressed one is clear. On release no button is held, as a real mouse
    // reports.
    QMouseEvent event(type, position, widget->mapToGlobal(position), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    // sendEvent delivers the event at once, so its effects are seen on return.
    QApplication::sendEvent(widget, &event);
}

int pixelsOf(const QImage& image, QRgb colour)
{
    // Only exact colour matches count, so blended edge pixels of a curve are left out.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    return count;
}

// The topmost and lowest row of red in each column of the plot of `curve`.
std::vector<std::pair<int, int>> redExtent(QwtPlotCurve* curve)
{
    // Fixed axes (x 0..200, y -1.5..1.5), a 1 px pen and one image size make two curves of the
    // same data fall on the same pixels.
    QwtPlot plot;
    plot.setAxisScale(QwtPlot::xBottom, 0, 200);
    plot.setAxisScale(QwtPlot::yLeft, -1.5, 1.5);
    curve->setPen(QPen(Qt::red, 1));
    curve->attach(&plot);
    QImage image(500, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QwtPlotRenderer().renderTo(&plot, image);
    // Detached before the plot goes out of scope, so the QwtPlot does not delete the caller's
    // curve.
    curve->detach();
    // {-1, -1} marks a column with no red.
    std::vector<std::pair<int, int>> extent(size_t(image.width()), {-1, -1});
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == qRgb(255, 0, 0)) {
                if (extent[size_t(x)].first < 0)
                    extent[size_t(x)].first = y;
                extent[size_t(x)].second = y;
            }
    return extent;
}

}  // namespace

class GraphViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ViewTests::TelemetryDatabase> db;

private slots:
    void initTestCase()
    {
        db = std::make_unique<ViewTests::TelemetryDatabase>("graph", ViewTests::StandardFill);
    }

    void cleanupTestCase() { db.reset(); }

    void axisSamplesAndReadOut()
    {
        auto view = openGraph(graphReport({tagVariable("Val", 7)}), db->get(), at(1, 10, 0, 30), at(1, 11, 0));
        // The range starts at 10:00:30, so the reading at 10:30 lies at 29.5 minutes.
        QCOMPARE(view->periodMinutes(), 59.0);
        const QwtScaleDiv& axis = view->plot()->axisScaleDiv(QwtPlot::xBottom);
        QCOMPARE(axis.lowerBound(), 0.0);
        QCOMPARE(axis.upperBound(), 59.0);
        const QwtPlotItemList curves = view->plot()->itemList(QwtPlotItem::Rtti_PlotCurve);
        QCOMPARE(curves.size(), 1);
        auto* curve = static_cast<QwtPlotCurve*>(curves.first());
        QCOMPARE(curve->dataSize(), size_t(2));
        QCOMPARE(curve->sample(0), QPointF(0.0, 5.0));
        QCOMPARE(curve->sample(1), QPointF(29.5, 12.0));
        QCOMPARE(curve->title().text(), QStringLiteral("Val"));

        // In the operator's Russian short form, whatever the machine's locale.
        const QString when = QStringLiteral("01.03.2009 11:30");
        // The value has six significant digits (1234567 gives 1.23457e+06), and the time has no
        // seconds. 90 minutes after 10:00:30 is 11:30:30, shown as 11:30.
        QCOMPARE(view->zoomer()->trackerTextF(QPointF(90, 1234567)).text(), QStringLiteral("1.23457e+06, ") + when);
        QCOMPARE(view->zoomer()->trackerTextF(QPointF(90, 12.5)).text(), QStringLiteral("12.5, ") + when);
        // 10:00:30 plus 90.999 minutes is 11:31:29.94, and the fraction of a second is dropped.
        QCOMPARE(view->minutesToDateTime(90.999), at(1, 11, 31, 29));
        QCOMPARE(view->dateTimeToMinutes(at(1, 10, 30)), 29.5);
    }

    void canvasSpansThePeriod()
    {
        // The canvas's left edge is the period's start, its right edge the
        // end: no room stands for times outside the period.
        auto view = openGraph(graphReport({tagVariable("Val", 7)}), db->get(), at(1, 10, 0), at(1, 12, 0));
        view->resize(1000, 700);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // The replot makes the canvas map match the size just shown.
        view->plot()->replot();
        const QwtScaleMap map = view->plot()->canvasMap(QwtPlot::xBottom);
        const QRect canvas = view->plot()->canvas()->contentsRect();
        // Minute 0 must fall on the canvas's left pixel and the period's last minute on its right,
        // each within 1 px.
        QVERIFY2(std::abs(map.transform(0) - canvas.left()) <= 1,
                 qPrintable(QStringLiteral("%1 vs %2").arg(map.transform(0)).arg(canvas.left())));
        QVERIFY2(std::abs(map.transform(view->periodMinutes()) - canvas.right()) <= 1,
                 qPrintable(QStringLiteral("%1 vs %2").arg(map.transform(view->periodMinutes())).arg(canvas.right())));
    }

    // The time labels slant, each a line of text above the next: at any
    // size they stand that far apart (in a small window they ran into one
    // another), and each is whole in its axis.
    void timeLabelsApartAndWhole_data()
    {
        QTest::addColumn<QSize>("size");
        // Its canvas as narrow as in a first-start window on 1024 x 768.
        QTest::newRow("narrow") << QSize(390, 330);
        QTest::newRow("first start on 1280 x 1024") << QSize(820, 620);
        QTest::newRow("maximized on 1280 x 1024") << QSize(1270, 940);
    }

    void timeLabelsApartAndWhole()
    {
        QFETCH(QSize, size);
        // Tag 7 reads 5 and 12: the value axis is narrow.
        auto view = openGraph(graphReport({tagVariable("Val", 7)}), db->get(), at(1, 6, 0), at(1, 18, 0));
        view->resize(size);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Lets the resize and layout settle before the axis is measured.
        QApplication::processEvents();
        view->plot()->replot();
        const QwtScaleWidget* axis = view->plot()->axisWidget(QwtPlot::xBottom);
        const QwtScaleDraw* draw = axis->scaleDraw();
        const QList<double> ticks = view->plot()->axisScaleDiv(QwtPlot::xBottom).ticks(QwtScaleDiv::MajorTick);
        QVERIFY(ticks.size() >= 2);
        const double lineHeight = draw->label(ticks[0]).textSize(axis->font()).height();
        // Neighbouring labels slanted at the same angle and gap px apart along the axis lie gap
        // times sin(angle) apart across their text. At 45° and a gap of 30 px that is 21.2 px,
        // which must reach one line's height.
        const double slant = std::sin(std::abs(draw->labelRotation()) * M_PI / 180.0);
        for (int i = 0; i + 1 < ticks.size(); ++i) {
            const double gap = draw->scaleMap().transform(ticks[i + 1]) - draw->scaleMap().transform(ticks[i]);
            QVERIFY2(gap * slant >= lineHeight,
                     qPrintable(QStringLiteral("%1 px apart, %2 px high").arg(gap).arg(lineHeight)));
        }
        for (double tick : ticks) {
            // Each label's bounding rectangle must lie inside the axis widget.
            const QRect label = draw->boundingLabelRect(axis->font(), tick);
            QVERIFY2(QRect(QPoint(0, 0), axis->size()).contains(label),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                    .arg(draw->label(tick).text())
                                    .arg(label.x())
                                    .arg(label.y())
                                    .arg(label.width())
                                    .arg(label.height())
                                    .arg(axis->width())
                                    .arg(axis->height())));
        }
    }

    void bands()
    {
        Report report = graphReport({tagVariable("Val", 5)});
        report.AlternateBack = true;
        report.AlterIntervalType = 1;
        report.AlterIntervalValue = 2;
        // One day of range, 1440 minutes across the plot.
        auto view = openGraph(report, db->get(), at(1, 0, 0), at(2, 0, 0));
        QCOMPARE(view->periodMinutes(), 1440.0);
        const QwtPlotItem* background = view->plot()->itemList(QwtPlotItem::Rtti_PlotUserItem).value(0);
        QVERIFY(background);

        // Paints the background item into an image already filled red, with minutes 0..minutes
        // spread over 1200 px. Red left at a pixel means nothing was painted there.
        const auto draw = [&](double minutes) {
            QImage image(1200, 20, QImage::Format_RGB32);
            image.fill(Qt::red);
            QPainter painter(&image);
            QwtScaleMap x, y;
            x.setPaintInterval(0, 1200);
            x.setScaleInterval(0, minutes);
            background->draw(&painter, x, y, QRectF(0, 0, 1200, 20));
            return image;
        };
        const QImage day = draw(1440);
        // Over a day, pixel 50 is minute 60, pixel 150 minute 180 and pixel 250 minute 300. They
        // fall white, grey, white.
        QCOMPARE(QColor(day.pixel(50, 10)), QColor(Qt::white));
        QCOMPARE(QColor(day.pixel(150, 10)), QColor(Qt::lightGray).lighter(125));
        QCOMPARE(QColor(day.pixel(250, 10)), QColor(Qt::white));
        // Over twelve days, nothing is painted at pixel 50.
        QCOMPARE(QColor(draw(12 * 1440).pixel(50, 10)), QColor(Qt::red));

        // After setReport with value 0, the item paints nothing.
        report.AlterIntervalValue = 0;  // the designer allows 0: no bands
        view->setReport(report);
        QCOMPARE(QColor(draw(1440).pixel(50, 10)), QColor(Qt::red));
    }

    void curvesAsDrawnAndZoom()
    {
        auto view = openGraph(graphReport({tagVariable("Red", 5, 0, "#ff0000"), tagVariable("Blue", 7, 0, "#0000ff"),
                                           tagVariable("Total", 5, 1, "#00ff00")}),
                              db->get(), at(1, 10, 0), at(1, 11, 0));
        view->resize(1000, 700);
        view->show();
        // Red, Blue and Total are asked for, but only two curves exist, and no green pixel is
        // drawn.
        QCOMPARE(view->plot()->itemList(QwtPlotItem::Rtti_PlotCurve).size(), 2);
        QImage image(900, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        QwtPlotRenderer().renderTo(view->plot(), image);
        QVERIFY(pixelsOf(image, qRgb(255, 0, 0)) > 50);
        QVERIFY(pixelsOf(image, qRgb(0, 0, 255)) > 50);
        QCOMPARE(pixelsOf(image, qRgb(0, 255, 0)), 0);

        QWidget* canvas = view->plot()->canvas();
        ScrollZoomer* zoomer = view->zoomer();
        // Dragging a rectangle zooms in one step. The horizontal scroll bar then shows, aligned
        // with the canvas's top.
        send(canvas, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(100, 100));
        send(canvas, QEvent::MouseMove, Qt::LeftButton, QPoint(200, 180));
        send(canvas, QEvent::MouseMove, Qt::LeftButton, QPoint(300, 250));
        send(canvas, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(300, 250));
        QCOMPARE(zoomer->zoomRectIndex(), 1u);
        QVERIFY(zoomer->horizontalScrollBar());
        QVERIFY(!zoomer->horizontalScrollBar()->isHidden());
        QCOMPARE(zoomer->horizontalScrollBar()->y(), canvas->contentsRect().top());

        // Scrolling moves the zoomed window.
        const double left = zoomer->zoomRect().left();
        // Scrolling to the end moves the zoom rectangle's left bound to the right.
        zoomer->horizontalScrollBar()->setValue(zoomer->horizontalScrollBar()->maximum());
        QVERIFY(zoomer->zoomRect().left() > left);

        // A right click returns to the base zoom and hides the scroll bar.
        send(canvas, QEvent::MouseButtonPress, Qt::RightButton, QPoint(150, 150));
        send(canvas, QEvent::MouseButtonRelease, Qt::RightButton, QPoint(150, 150));
        QCOMPARE(zoomer->zoomRectIndex(), 0u);
        QVERIFY(zoomer->horizontalScrollBar()->isHidden());

        ViewTests::AnsweringDialogs dialogs;
        // With pdfAnswer empty the print is cancelled. The second print writes a PDF of more than
        // 1000 bytes.
        view->print();
        QCOMPARE(dialogs.printDialogs, 1);
        dialogs.pdfAnswer = QString::fromStdString(ViewTests::runFolder().File("graph.pdf"));
        view->print();
        QVERIFY(QFileInfo(dialogs.pdfAnswer).size() > 1000);
    }

    void denseCurveKeepsEachColumnsExtremes()
    {
        // 200000 points on a few hundred pixel columns: drawn reduced, the
        // curve covers what every point drawn would cover.
        std::vector<double> x, y;
        for (int i = 0; i < 200000; ++i) {
            x.push_back(i / 1000.0);
            // Every seventh point is negated, so neighbouring points jump between +s and -s. Each
            // pixel column then spans a wide range.
            y.push_back((i % 7 == 0 ? -1.0 : 1.0) * std::sin(i / 5000.0));
        }
        QwtPlotCurve all;
        all.setSamples(QVector<double>(x.begin(), x.end()), QVector<double>(y.begin(), y.end()));
        // With filtering off the reference curve draws every point.
        all.setPaintAttribute(QwtPlotCurve::FilterPoints, false);
        GraphCurve reduced(QStringLiteral("reduced"), x, y);
        const auto expected = redExtent(&all);
        const auto drawn = redExtent(&reduced);
        int columns = 0;
        // Only columns where the reference drew red are compared. There, the reduced curve's top
        // and bottom must match within 1 px.
        for (size_t c = 0; c < expected.size(); ++c) {
            if (expected[c].first < 0)
                continue;
            ++columns;
            QVERIFY2(std::abs(drawn[c].first - expected[c].first) <= 1 &&
                         std::abs(drawn[c].second - expected[c].second) <= 1,
                     qPrintable(QStringLiteral("column %1: %2..%3, expected %4..%5")
                                    .arg(c)
                                    .arg(drawn[c].first)
                                    .arg(drawn[c].second)
                                    .arg(expected[c].first)
                                    .arg(expected[c].second)));
        }
        // More than 200 columns must have been compared.
        QVERIFY2(columns > 200, qPrintable(QString::number(columns)));
    }

    void namesShowAsTyped()
    {
        // Markup in a report or variable name is text: its width is that of
        // every character typed.
        Report report = graphReport({tagVariable("<b>V</b> & W", 7)});
        report.Name = "<i>Rep</i>";
        auto view = openGraph(report, db->get(), at(1, 10, 0), at(1, 11, 0));
        const QwtPlotItemList curves = view->plot()->itemList(QwtPlotItem::Rtti_PlotCurve);
        QCOMPARE(curves.size(), 1);
        const QwtText legend = curves.first()->title();
        const QwtText title = view->plot()->title();
        QCOMPARE(legend.text(), QStringLiteral("<b>V</b> & W"));
        // The title is the report name, a line break, then the object name.
        QCOMPARE(title.text(), QStringLiteral("<i>Rep</i>\nTruck-1"));
        // As markup the legend would be narrower and the title one line.
        const QFont font = view->font();
        const QFontMetricsF metrics(font);
        // Read as plain text, the legend is at least as wide as all its characters, and the title
        // is two lines tall.
        QVERIFY(legend.textSize(font).width() >= metrics.horizontalAdvance(legend.text()) - 1);
        QVERIFY(title.textSize(font).height() >= 2 * metrics.lineSpacing() - 1);
    }

    void rangeExtremesMatchAWalk()
    {
        // Ties, values that are no numbers and runs of every length against
        // a walk over each run: the first lowest and highest index.
        std::vector<double> values;
        // A fixed seed repeats the same values and runs. NaN sits at index 5 and every 997th index
        // after it, and values 0..49 give many ties.
        std::srand(11);
        for (int i = 0; i < 20000; ++i)
            values.push_back(i % 997 == 5 ? std::nan("") : double(std::rand() % 50));
        const RangeExtremes extremes(values);
        // The reference keeps the first index of the lowest and highest value, because strict
        // comparisons keep earlier ties. A NaN at begin gives way to the first number.
        const auto walk = [&](size_t begin, size_t end, size_t& low, size_t& high) {
            low = high = begin;
            for (size_t i = begin; i < end; ++i) {
                if (values[i] < values[low] || (std::isnan(values[low]) && !std::isnan(values[i])))
                    low = i;
                if (values[i] > values[high] || (std::isnan(values[high]) && !std::isnan(values[i])))
                    high = i;
            }
        };
        for (int run = 0; run < 3000; ++run) {
            const size_t begin = size_t(std::rand()) % values.size();
            // One run in three is up to 10000 long and the rest up to 200. end is cut at the
            // vector's size, so runs near the end come out shorter.
            const size_t length = 1 + size_t(std::rand()) % (run % 3 == 0 ? 10000 : 200);
            const size_t end = std::min(values.size(), begin + length);
            size_t low, high, expectedLow, expectedHigh;
            extremes.find(begin, end, low, high);
            walk(begin, end, expectedLow, expectedHigh);
            QCOMPARE(low, expectedLow);
            QCOMPARE(high, expectedHigh);
        }
    }

    void emptyScaleLeavesThePlotEmpty()
    {
        Report report = graphReport({tagVariable("Val", 5)});
        // A scale value of 0 leaves the plot with no curve and the view with no zoomer.
        report.ScaleIntervalValue = 0;
        auto view = openGraph(report, db->get(), at(1, 10, 0), at(1, 11, 0));
        QVERIFY(view->plot()->itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty());
        QVERIFY(!view->zoomer());
    }
};

int main(int argc, char** argv)
{
    // Runs the graph tests through ViewTests::runTests with the command line, and its result
    // becomes the exit code.
    GraphViewTest test;
    return ViewTests::runTests(test, argc, argv);
}

#include "GraphViewTest.moc"
