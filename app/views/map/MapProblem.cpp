#include "app/views/map/MapProblem.h"

#include <QFileInfo>
#include <QImageReader>

#include "app/views/NarrowText.h"
#include "app/views/map/RasterMap.h"

QString mapProblem(const std::string& mapFile, bool read, const RasterMap& map)
{
    if (mapFile.empty())
        return QStringLiteral("В отчёте не указан файл карты.");
    const QString mapPath = fromNarrow(mapFile);
    if (!QFileInfo(mapPath).isFile())
        return QStringLiteral("Файл карты не найден: ") + mapPath;
    if (!read && map.imagePath.empty())
        return QStringLiteral("Не удалось прочитать файл карты: ") + mapPath;
    if (!read)
        return QStringLiteral("Файл карты повреждён (нужны имя рисунка и четыре границы): ") + mapPath;
    const QString picture = fromNarrow(map.imagePath);
    if (!QFileInfo(picture).isFile())
        return QStringLiteral("Рисунок карты не найден: ") + picture;
    if (!QImageReader(picture).canRead())
        return QStringLiteral("Рисунок карты не читается: ") + picture;
    return QString();
}
