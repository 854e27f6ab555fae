#include "app/views/ScrollZoomer.h"

#include <QChildEvent>
#include <QEvent>
#include <QFrame>
#include <qwt_plot.h>
#include <qwt_plot_layout.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>

#include "app/views/ScrollBar.h"

ScrollZoomer::ScrollZoomer(QWidget* canvas) : QwtPlotZoomer(canvas) {}

ScrollZoomer::~ScrollZoomer()
{
    delete corner_;
    delete horizontal_.bar;
    delete vertical_.bar;
}

void ScrollZoomer::setCorner(QWidget* w)
{
    if (w == corner_ || !canvas())
        return;
    delete corner_;
    corner_ = w;
    if (corner_ && corner_->parent() != canvas())
        corner_->setParent(canvas());
    syncScrollBars();
}

ScrollBar* ScrollZoomer::ensureScrollBar(Qt::Orientation o)
{
    ScrollData& data = o == Qt::Vertical ? vertical_ : horizontal_;
    if (!data.bar) {
        data.bar = new ScrollBar(o, canvas());
        data.bar->hide();
        connect(data.bar, QOverload<Qt::Orientation, double, double>::of(&ScrollBar::valueChanged), this,
                &ScrollZoomer::scrollBarMoved);
    }
    return data.bar;
}

void ScrollZoomer::rescale()
{
    QwtScaleWidget* xScale = plot()->axisWidget(xAxis());
    QwtScaleWidget* yScale = plot()->axisWidget(yAxis());
    if (zoomRectIndex() <= 0) {
        if (inZoom_) {
            xScale->setMinBorderDist(0, 0);
            yScale->setMinBorderDist(0, 0);
            inZoom_ = false;
        }
    } else if (!inZoom_) {
        // Fixed borders keep the canvas from changing size while the scale
        // labels move during scrolling.
        for (QwtScaleWidget* scale : {xScale, yScale}) {
            int start = 0, end = 0;
            scale->getBorderDistHint(start, end);
            scale->setMinBorderDist(start, end);
        }
        inZoom_ = true;
    }
    QwtPlotZoomer::rescale();
    syncScrollBars();
}

bool ScrollZoomer::scrollBarNeeded(Qt::Orientation o) const
{
    const QRectF base = zoomBase();
    const QRectF rect = zoomRect();
    if (o == Qt::Horizontal)
        return base.left() < rect.left() || base.right() > rect.right();
    return base.top() < rect.top() || base.bottom() > rect.bottom();
}

int ScrollZoomer::oppositeAxis(Qt::Orientation o) const
{
    if (o == Qt::Horizontal)
        return xAxis() == QwtPlot::xBottom ? QwtPlot::xTop : QwtPlot::xBottom;
    return yAxis() == QwtPlot::yLeft ? QwtPlot::yRight : QwtPlot::yLeft;
}

bool ScrollZoomer::barVisible(const ScrollData& data) const
{
    return data.bar && !data.bar->isHidden();
}

void ScrollZoomer::syncScrollBars()
{
    if (!canvas())
        return;
    QwtPlot* plot = this->plot();
    QwtPlotLayout* layout = plot->plotLayout();
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        ScrollData& data = o == Qt::Vertical ? vertical_ : horizontal_;
        const int axis = oppositeAxis(o);
        if (scrollBarNeeded(o)) {
            ScrollBar* bar = ensureScrollBar(o);
            bar->setPalette(plot->palette());
            const QRectF base = zoomBase();
            const QRectF rect = zoomRect();
            if (o == Qt::Horizontal) {
                bar->setReversed(plot->axisScaleEngine(xAxis())->testAttribute(QwtScaleEngine::Inverted));
                bar->setBase(base.left(), base.right());
                bar->moveSlider(rect.left(), rect.right());
            } else {
                bar->setReversed(!plot->axisScaleEngine(yAxis())->testAttribute(QwtScaleEngine::Inverted));
                bar->setBase(base.top(), base.bottom());
                bar->moveSlider(rect.top(), rect.bottom());
            }
            if (bar->isHidden()) {
                bar->show();
                layout->setCanvasMargin(layout->canvasMargin(axis) + bar->thickness(), axis);
            }
        } else if (barVisible(data)) {
            data.bar->hide();
            layout->setCanvasMargin(layout->canvasMargin(axis) - data.bar->thickness(), axis);
        }
    }
    if (barVisible(horizontal_) && barVisible(vertical_)) {
        if (!corner_) {
            corner_ = new QWidget(canvas());
            corner_->setAutoFillBackground(true);
            corner_->setPalette(plot->palette());
        }
        corner_->show();
    } else if (corner_) {
        corner_->hide();
    }
    placeScrollBars(canvas()->contentsRect());
    plot->updateLayout();
}

void ScrollZoomer::placeScrollBars(const QRect& rect)
{
    ScrollBar* horizontal = barVisible(horizontal_) ? horizontal_.bar : nullptr;
    ScrollBar* vertical = barVisible(vertical_) ? vertical_.bar : nullptr;
    const bool horizontalAtTop = xAxis() == QwtPlot::xBottom;
    const bool verticalOnLeft = yAxis() == QwtPlot::yRight;
    if (horizontal) {
        const int thickness = horizontal->thickness();
        int x = rect.left();
        if (vertical && verticalOnLeft)
            x += vertical->thickness();
        const int y = horizontalAtTop ? rect.top() : rect.bottom() - thickness + 1;
        const int width = rect.width() - (vertical ? vertical->thickness() : 0);
        horizontal->setGeometry(x, y, width, thickness);
    }
    if (vertical) {
        const int thickness = vertical->thickness();
        const int x = verticalOnLeft ? rect.left() : rect.right() - thickness + 1;
        int y = rect.top();
        if (horizontal && horizontalAtTop)
            y += horizontal->thickness();
        const int height = rect.height() - (horizontal ? horizontal->thickness() : 0);
        vertical->setGeometry(x, y, thickness, height);
    }
    if (horizontal && vertical && corner_)
        corner_->setGeometry(vertical->x(), horizontal->y(), vertical->thickness(), horizontal->thickness());
}

bool ScrollZoomer::eventFilter(QObject* object, QEvent* event)
{
    if (object && object == canvas()) {
        if (event->type() == QEvent::Resize) {
            const auto* frame = qobject_cast<const QFrame*>(canvas());
            const int border = frame ? frame->frameWidth() : 0;
            QRect rect(QPoint(0, 0), canvas()->size());
            rect.adjust(border, border, -border, -border);
            placeScrollBars(rect);
        } else if (event->type() == QEvent::ChildRemoved) {
            const QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child == corner_)
                corner_ = nullptr;
            else if (child == horizontal_.bar)
                horizontal_.bar = nullptr;
            else if (child == vertical_.bar)
                vertical_.bar = nullptr;
        }
    }
    return QwtPlotZoomer::eventFilter(object, event);
}

void ScrollZoomer::scrollBarMoved(Qt::Orientation o, double min, double)
{
    if (o == Qt::Horizontal)
        moveTo(QPointF(min, zoomRect().top()));
    else
        moveTo(QPointF(zoomRect().left(), min));
    emit zoomed(zoomRect());
}
