#include "app/views/map/MapCanvas.h"

#include <QKeyEvent>
#include <QWheelEvent>

MapCanvas::MapCanvas(QWidget* parent) : QGraphicsView(parent)
{
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setDragMode(ScrollHandDrag);
    setTransformationAnchor(AnchorViewCenter);
}

void MapCanvas::mousePressEvent(QMouseEvent* event)
{
    QGraphicsView::mousePressEvent(event);
    emit mousePress(event);
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    QGraphicsView::mouseReleaseEvent(event);
    emit mouseRelease(event);
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    QGraphicsView::mouseMoveEvent(event);
    emit mouseMove(event);
}

void MapCanvas::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() != Qt::ControlModifier) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    const qreal factor = event->angleDelta().y() > 0 ? 2 : 0.5;
    scale(factor, factor);
    event->accept();
}

// While Ctrl is held, zooming keeps the point under the mouse in place.
void MapCanvas::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        setTransformationAnchor(AnchorUnderMouse);
}

void MapCanvas::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        setTransformationAnchor(AnchorViewCenter);
}
