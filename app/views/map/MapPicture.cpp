#include "app/views/map/MapPicture.h"

#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>

#include "app/views/map/PictureFile.h"

namespace MapPicture {

namespace {

// Raster formats, as their readers name themselves. Anything else is no map
// picture: an SVG above all, which Qt parses whole, however large it unpacks
// to, only to tell its size.
bool isRaster(const QByteArray& format)
{
    static const char* const raster[] = {"bmp", "gif", "jpeg", "pbm", "pgm", "png", "ppm"};
    for (const char* name : raster)
        if (format == name)
            return true;
    return false;
}

// These readers ask for each piece they need, no more; the others read ahead.
bool readsExactly(const QByteArray& format)
{
    return format == "png" || format == "bmp" || format == "pbm" || format == "pgm" || format == "ppm";
}

}  // namespace

Picture load(const QString& path)
{
    Picture picture;
    const QFileInfo info(path);
    if (!info.isFile())
        return picture;
    picture.fileBytes = info.size();
    if (picture.fileBytes > MaxFileBytes) {
        picture.state = State::FileTooLarge;
        picture.limit = MaxFileBytes;
        return picture;
    }
    picture.state = State::Unreadable;
    PictureFile file(path);
    if (!file.openForReading())
        return picture;
    QImageReader reader(&file);
    // The map file may name the picture anyhow: its first bytes tell the
    // format, before anything is decoded.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (!isRaster(format))
        return picture;
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.isEmpty())
        return picture;
    picture.fileSize = size;
    // A reader that cannot decode reduced decodes the whole picture first.
    const bool reducesWhileDecoding = reader.supportsOption(QImageIOHandler::ScaledSize);
    const qint64 limit = reducesWhileDecoding ? MaxPixels : MaxWholePixels;
    if (qint64(size.width()) * size.height() > limit) {
        picture.state = State::TooLarge;
        picture.limit = limit;
        return picture;
    }
    if (size.width() > MaxShownSide || size.height() > MaxShownSide)
        reader.setScaledSize(size.scaled(MaxShownSide, MaxShownSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    // Data that breaks off or does not decode gives no picture; the header
    // alone is no proof that the rest can be read, nor is a picture that a
    // reader filled in where the data ended.
    file.forgetReads();
    QImage image = reader.read();
    if (!image.isNull() && !file.brokeOff(readsExactly(format))) {
        picture.image = std::move(image);
        picture.state = State::Loaded;
    }
    return picture;
}

QString problem(const Picture& picture, const QString& path)
{
    const auto megabytes = [](qint64 bytes) { return (bytes + (1 << 20) - 1) >> 20; };
    switch (picture.state) {
    case State::Loaded:
        return QString();
    case State::Missing:
        return QStringLiteral("Рисунок карты не найден: ") + path;
    case State::Unreadable:
        return QStringLiteral("Рисунок карты не читается: ") + path;
    case State::TooLarge:
        return QStringLiteral("Рисунок карты слишком велик (%1 x %2 точек, допускается не более %3 млн точек): %4")
            .arg(picture.fileSize.width())
            .arg(picture.fileSize.height())
            .arg(picture.limit / 1000000)
            .arg(path);
    case State::FileTooLarge:
        return QStringLiteral("Файл рисунка карты слишком велик (%1 МБ, допускается не более %2 МБ): %3")
            .arg(megabytes(picture.fileBytes))
            .arg(megabytes(picture.limit))
            .arg(path);
    }
    return QString();
}

}  // namespace MapPicture
