#include "tests/app/views/map/MapTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <fstream>

#include "tests/app/views/ViewTestSupport.h"

namespace MapTests {

void writeFile(const std::string& path, const std::string& text)
{
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    std::ofstream(path, std::ios::binary) << text;
}

void writePicture(const std::string& path, int width, int height)
{
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    if (!picture.save(QString::fromStdString(path), "PNG"))
        qFatal("cannot write %s", path.c_str());
}

std::string standardMap(const std::string& folder)
{
    const std::string base = ViewTests::runFolder().File(folder);
    writePicture(base + "/x.png", 1000, 500);
    writeFile(base + "/x.map", "x.png 56.0 37.5 55.5 38.0\n");
    return base + "/x.map";
}

CommonData::GPSData gps(float latitude, float longitude, int speed, int hour, int minute, int second)
{
    CommonData::GPSData record{};
    record.Latitude = latitude;
    record.Longitude = longitude;
    record.Speed = speed;
    record.Time.year = 2009;
    record.Time.month = 3;
    record.Time.day = 1;
    record.Time.hour = uint8_t(hour);
    record.Time.minute = uint8_t(minute);
    record.Time.second = uint8_t(second);
    return record;
}

QImage renderScene(const MapRenderer& renderer, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    const QRectF area(0, 0, width, height);
    renderer.scene()->render(&painter, area, area);
    return image;
}

QColor pixel(const QImage& image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

}  // namespace MapTests
