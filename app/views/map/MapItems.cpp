#include "app/views/map/MapItems.h"

#include <QGraphicsSceneMouseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>
#include <QStyleOptionGraphicsItem>

namespace {

const QRectF MarkerRect(-9, -9, 18, 18);
const QRectF NoteRect(-20, -130, 200, 120);

const char* markerLetter(int kind)
{
    switch (kind) {
    case 0: return "Н";
    case 1: return "К";
    case 2: return "С";
    case 3: return "G+";
    case 4: return "G-";
    default: return "V";
    }
}

}  // namespace

MapRenderer::MapItem::MapItem(MapRenderer& renderer, const QRectF& rect) : rect_(rect), renderer_(renderer) {}

void MapRenderer::MapItem::setRect(const QRectF& rect)
{
    prepareGeometryChange();
    rect_ = rect;
}

MapRenderer::GraphPOI::GraphPOI(MapRenderer& renderer, int kind) : MapItem(renderer, MarkerRect), kind(kind)
{
    setFlag(ItemIgnoresTransformations);
    setZValue(2);
}

QPainterPath MapRenderer::GraphPOI::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void MapRenderer::GraphPOI::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF r = boundingRect();
    if (kind == 6 || kind == 7) {
        const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
        const QPolygon triangle({QPoint(int(x + w * 0.5), int(y)), QPoint(int(x + w - w / 10), int(y + h)),
                                 QPoint(int(x + w / 10), int(y + h))});
        painter->setPen(QPen(Qt::black, 0));
        painter->setBrush(kind == 6 ? Qt::cyan : Qt::red);
        painter->drawPolygon(triangle);
        return;
    }
    painter->setPen(QPen(Qt::red, 2));
    painter->setBrush(Qt::yellow);
    painter->drawEllipse(r);
    // A letter placed for a small dialog font: a widget's larger font would
    // not fit the circle.
    QFont font = painter->font();
    font.setPixelSize(10);
    painter->setFont(font);
    const QString letter = QString::fromUtf8(markerLetter(kind));
    painter->drawText(QPointF(letter.size() > 1 ? -5 : -3, 4), letter);
}

void MapRenderer::GraphPOI::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    renderer().openNote(*this);
    event->accept();
}

MapRenderer::NoteItem::NoteItem(MapRenderer& renderer, const QString& text) : MapItem(renderer, NoteRect), text_(text)
{
    setFlag(ItemIgnoresTransformations);
    setZValue(10);
}

void MapRenderer::NoteItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPolygon callout({QPoint(-20, -130), QPoint(179, -130), QPoint(179, -31), QPoint(30, -30), QPoint(10, -10),
                            QPoint(10, -30), QPoint(-20, -31)});
    painter->setPen(QPen(Qt::black, 0));
    painter->setBrush(QColor(QStringLiteral("#FFFF00")));
    painter->drawPolygon(callout);

    QLinearGradient gradient(QPointF(-17, -127), QPointF(175, -35));
    gradient.setColorAt(0, QColor(QStringLiteral("#FFFFEA")));
    gradient.setColorAt(1, QColor(QStringLiteral("#FFFF00")));
    painter->fillRect(QRect(QPoint(-17, -127), QPoint(175, -35)), gradient);

    painter->setPen(Qt::black);
    painter->drawText(QRect(QPoint(-14, -117), QPoint(168, -35)),
                      int(Qt::AlignLeft | Qt::TextWordWrap | Qt::TextExpandTabs), text_);
}

MapRenderer::Track::Track(MapRenderer& renderer) : MapItem(renderer, QRectF())
{
    setZValue(1);
    // The exposed rectangle lets a partial repaint skip the lines outside it.
    setFlag(ItemUsesExtendedStyleOption);
}

QColor MapRenderer::Track::speedColour(int speed, int green, int yellow)
{
    if (speed <= green)
        return Qt::green;
    if (speed <= yellow)
        return Qt::yellow;
    return Qt::red;
}

void MapRenderer::Track::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QRectF exposed = option->exposedRect;
    const int green = renderer().greenSpeed();
    const int yellow = renderer().yellowSpeed();

    // Lines of one colour in a row are drawn together; the colour is that of
    // each line's start.
    QVector<QLine> lines;
    std::vector<std::pair<int, QColor>> colourRuns;  // end index in `lines`, colour
    for (const Run& run : runs) {
        float previousX = 0, previousY = 0;
        int speed = 0;
        for (const Point& point : run) {
            if (previousX != 0 && previousY != 0) {
                const QPointF from(previousX, previousY), to(point.x, point.y);
                if (exposed.contains(from) || exposed.contains(to)) {
                    const QColor colour = speedColour(speed, green, yellow);
                    if (colourRuns.empty() || colourRuns.back().second != colour)
                        colourRuns.emplace_back(lines.size(), colour);
                    lines.append(QLine(int(previousX), int(previousY), int(point.x), int(point.y)));
                    colourRuns.back().first = lines.size();
                }
            }
            previousX = float(point.x);
            previousY = float(point.y);
            speed = point.speed;
        }
    }
    if (lines.isEmpty())
        return;

    // Keep 5 and 3 pixels on the screen at any zoom.
    const qreal detail = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    QPen pen(Qt::black, 5 / detail, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    painter->setPen(pen);
    painter->drawLines(lines);
    pen.setWidthF(3 / detail);
    int start = 0;
    for (const auto& colourRun : colourRuns) {
        pen.setColor(colourRun.second);
        painter->setPen(pen);
        painter->drawLines(lines.constData() + start, colourRun.first - start);
        start = colourRun.first;
    }
}
