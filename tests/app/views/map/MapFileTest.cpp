// The ".map" file and the projection between positions and picture points.

#include <QDir>
#include <QTest>

#include "app/views/map/MapProjection.h"
#include "app/views/map/RasterMap.h"
#include "common/InterfacePtr.h"
#include "tests/app/views/ViewTestSupport.h"
#include "tests/app/views/map/MapTestSupport.h"

Q_DECLARE_METATYPE(QList<float>)

namespace {

const MapBounds City{37.50f, 55.80f, 37.70f, 55.70f};
const QSizeF Picture(1000, 500);

// Positions near 37.6 carry 32-bit errors of some 1e-6 degrees, which the
// projection scales by 5000 pixels a degree.
void comparePoint(const QPointF& actual, const QPointF& expected, double tolerance)
{
    QVERIFY2(qAbs(actual.x() - expected.x()) < tolerance && qAbs(actual.y() - expected.y()) < tolerance,
             qPrintable(QStringLiteral("(%1, %2)").arg(actual.x()).arg(actual.y())));
}

}  // namespace

class MapFileTest : public QObject {
    Q_OBJECT

private slots:
    void reading_data()
    {
        QTest::addColumn<QString>("file");     // written under the run's folder; empty: none
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("loaded");   // the path given to load
        QTest::addColumn<QString>("image");
        QTest::addColumn<QList<float>>("bounds");  // top, left, bottom, right

        const QString folder = QString::fromStdString(ViewTests::runFolder().File("maps"));
        const QList<float> city{55.80f, 37.50f, 55.70f, 37.70f};
        // Every case starts from a map with top 1, left 2, bottom 3, right 4
        // and the picture "old.png".
        QTest::newRow("one line") << "maps/city.map" << "city.png 55.80 37.50 55.70 37.70" << folder + "/city.map"
                                  << folder + "/city.png" << city;
        QTest::newRow("five lines") << "maps/lines.map" << "city.png\n55.80\r\n37.50\n\t55.70\n37.70\n"
                                    << folder + "/lines.map" << folder + "/city.png" << city;
        QTest::newRow("picture with folder") << "maps/sub.map" << "img/city.png 55.80 37.50 55.70 37.70 more"
                                             << folder + "/sub.map" << "img/city.png" << city;
        QTest::newRow("working folder") << "city.map" << "city.png 55.80 37.50 55.70 37.70"
                                        << "city.map" << "./city.png" << city;
        QTest::newRow("word as third token") << "maps/word.map" << "city.png 55.80 word 55.70 37.70"
                                             << folder + "/word.map" << folder + "/city.png"
                                             << QList<float>{55.80f, 2, 3, 4};
        QTest::newRow("cut short") << "maps/short.map" << "city.png 55.80 37.5" << folder + "/short.map"
                                   << folder + "/city.png" << QList<float>{55.80f, 37.5f, 3, 4};
        QTest::newRow("missing file") << "" << "" << folder + "/none.map" << "old.png"
                                      << QList<float>{1, 2, 3, 4};
    }

    void reading()
    {
        QFETCH(QString, file);
        QFETCH(QString, content);
        QFETCH(QString, loaded);
        QFETCH(QString, image);
        QFETCH(QList<float>, bounds);
        if (!file.isEmpty())
            MapTests::writeFile(ViewTests::runFolder().File(file.toStdString()), content.toStdString());
        // Relative paths are read from the run's folder.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QString::fromStdString(ViewTests::runFolder().File(""))));

        const Common::InterfacePtr<IMap> held = new RasterMap;
        auto& map = static_cast<RasterMap&>(*held.Get());
        QCOMPARE(map.kind(), 0);
        map.top = 1;
        map.left = 2;
        map.bottom = 3;
        map.right = 4;
        map.imagePath = "old.png";
        map.load(loaded.toStdString());
        QDir::setCurrent(previous);

        QCOMPARE(QString::fromStdString(map.imagePath), image);
        QCOMPARE(map.top, bounds[0]);
        QCOMPARE(map.left, bounds[1]);
        QCOMPARE(map.bottom, bounds[2]);
        QCOMPARE(map.right, bounds[3]);
    }

    void projection()
    {
        comparePoint(toScene(City, Picture, 37.60f, 55.75f), QPointF(500, 250), 0.05);
        QCOMPARE(toScene(City, Picture, 37.50f, 55.80f), QPointF(0, 0));   // top-left corner: no point
        QCOMPARE(toScene(City, Picture, 37.80f, 55.75f), QPointF(0, 0));   // outside

        comparePoint(fromScene(City, Picture, QPointF(500, 250)), QPointF(37.60, 55.75), 1e-5);
        QCOMPARE(fromScene(City, Picture, QPointF(0, 250)), QPointF(0, 0));
        QCOMPARE(fromScene(City, Picture, QPointF(1000, 250)), QPointF(0, 0));

        float longitude = 37.90f, latitude = 55.60f;
        QVERIFY(!clampToMap(City, longitude, latitude));
        QCOMPARE(longitude, 37.70f);
        QCOMPARE(latitude, 55.70f);
        longitude = 37.60f;
        latitude = 55.75f;
        QVERIFY(clampToMap(City, longitude, latitude));
        QCOMPARE(longitude, 37.60f);
        QCOMPARE(latitude, 55.75f);
    }

    void flatBoundsHoldNoPosition()
    {
        // A map of no width or no height: its edge is no point, and nothing
        // divides by its size.
        for (const MapBounds& flat : {MapBounds{37.5f, 55.8f, 37.5f, 55.7f}, MapBounds{37.5f, 55.8f, 37.7f, 55.8f}}) {
            QVERIFY(!insideMap(flat, 37.5f, 55.8f));
            QCOMPARE(toScene(flat, Picture, 37.5f, 55.8f), QPointF(0, 0));
            QCOMPARE(toScene(flat, Picture, 37.5f, 55.75f), QPointF(0, 0));
        }
    }
};

int main(int argc, char** argv)
{
    MapFileTest test;
    return ViewTests::runTests(test, argc, argv);
}

#include "MapFileTest.moc"
