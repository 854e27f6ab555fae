#include "app/views/map/MapProblem.h"

#include <QFileInfo>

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
    return QString();
}
