#include "app/views/map/MapPicture.h"

#include <QFileInfo>
#include <QImageReader>

namespace MapPicture {

Picture load(const QString& path)
{
    Picture picture;
    if (!QFileInfo(path).isFile())
        return picture;
    picture.state = State::Unreadable;
    QImageReader reader(path);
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
    // alone is no proof that the rest can be read.
    picture.image = reader.read();
    if (!picture.image.isNull())
        picture.state = State::Loaded;
    return picture;
}

QString problem(const Picture& picture, const QString& path)
{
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
    }
    return QString();
}

}  // namespace MapPicture
