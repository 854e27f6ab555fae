#include "app/views/map/MapProjection.h"

#include <cmath>

bool insideMap(const MapBounds& b, float longitude, float latitude)
{
    // Tested first: an edge of a flat map would otherwise pass and divide by 0.
    if (!(b.left < b.right) || !(b.bottom < b.top))
        return false;
    return b.bottom <= latitude && latitude <= b.top && b.left <= longitude && longitude <= b.right;
}

bool insideRect(const QSizeF& size, const QPointF& p)
{
    return p.x() > 0 && p.y() > 0 && p.x() < size.width() && p.y() < size.height();
}

QPointF toScene(const MapBounds& b, const QSizeF& size, float longitude, float latitude)
{
    if (!insideMap(b, longitude, latitude))
        return QPointF(0, 0);
    const float x = (longitude - b.left) * float(size.width()) / (b.right - b.left);
    const float y = (b.top - latitude) * float(size.height()) / (b.top - b.bottom);
    return QPointF(x, y);
}

QPointF fromScene(const MapBounds& b, const QSizeF& size, const QPointF& p)
{
    if (!insideRect(size, p))
        return QPointF(0, 0);
    const float longitude = b.left + (std::fabs(b.left - b.right) / float(size.width())) * float(p.x());
    const float latitude = b.top - (std::fabs(b.top - b.bottom) / float(size.height())) * float(p.y());
    return QPointF(longitude, latitude);
}

bool clampToMap(const MapBounds& b, float& longitude, float& latitude)
{
    const bool inside = insideMap(b, longitude, latitude);
    if (latitude > b.top)
        latitude = b.top;
    else if (latitude < b.bottom)
        latitude = b.bottom;
    if (longitude > b.right)
        longitude = b.right;
    else if (longitude < b.left)
        longitude = b.left;
    return inside;
}
