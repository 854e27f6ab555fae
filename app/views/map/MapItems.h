#pragma once
// The scene items of the map renderer: markers, the note a marker opens and
// the track.

#include <QGraphicsItem>
#include <QString>
#include <vector>

#include "app/views/map/MapRenderer.h"

class MapRenderer::MapItem : public QGraphicsItem {
public:
    MapItem(MapRenderer& renderer, const QRectF& rect);

    QRectF boundingRect() const override { return rect_; }
    void setRect(const QRectF& rect);

protected:
    MapRenderer& renderer() const { return renderer_; }

private:
    QRectF rect_;
    MapRenderer& renderer_;
};

// A marker: 0 start, 1 end, 2 stop, 3 signal received, 4 signal lost, 5 (none
// made), 6 position inside the map, 7 position clamped onto its edge.
class MapRenderer::GraphPOI : public MapRenderer::MapItem {
public:
    GraphPOI(MapRenderer& renderer, int kind);

    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    int kind = 0;
    QString noteText;
    bool showTime = false;
    bool showCoordinates = false;
    CommonData::DateTime time;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
};

// A callout with the note's text, its tail pointing at the marker.
class MapRenderer::NoteItem : public MapRenderer::MapItem {
public:
    NoteItem(MapRenderer& renderer, const QString& text);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    const QString& text() const { return text_; }

private:
    QString text_;
};

// The track: runs of points drawn as black-bordered lines coloured by the
// speed at each line's start.
class MapRenderer::Track : public MapRenderer::MapItem {
public:
    struct Point {
        double x;
        double y;
        int speed;
    };
    using Run = std::vector<Point>;

    explicit Track(MapRenderer& renderer);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    std::vector<Run> runs;

    // Green up to `green` km/h, yellow up to `yellow`, red above.
    static QColor speedColour(int speed, int green, int yellow);
};
