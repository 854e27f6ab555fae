#pragma once
// Between geographic positions and points of a north-up picture whose edges
// lie at the map's bounds, in 32-bit reals. A position on no picture maps to
// (0, 0), which the renderer takes for no point.

#include <QPointF>
#include <QSizeF>

struct MapBounds {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// Bounds included. Bounds of no width or no height hold no position.
bool insideMap(const MapBounds& bounds, float longitude, float latitude);
// Strictly inside the rectangle (0, 0, size).
bool insideRect(const QSizeF& size, const QPointF& point);

// The picture point of (longitude, latitude); (0, 0) outside.
QPointF toScene(const MapBounds& bounds, const QSizeF& size, float longitude, float latitude);
// The position of a picture point as (longitude, latitude); (0, 0) unless the
// point lies strictly inside the picture.
QPointF fromScene(const MapBounds& bounds, const QSizeF& size, const QPointF& point);
// Moves the position onto the nearest edge; true when it was inside before.
bool clampToMap(const MapBounds& bounds, float& longitude, float& latitude);
