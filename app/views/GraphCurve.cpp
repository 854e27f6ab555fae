#include "app/views/GraphCurve.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <qwt_painter.h>
#include <qwt_scale_map.h>

GraphCurve::GraphCurve(const QString& title, std::vector<double> x, std::vector<double> y)
    : QwtPlotCurve(title), x_(std::move(x)), y_(std::move(y))
{
    setRawSamples(x_.data(), y_.data(), int(std::min(x_.size(), y_.size())));
}

void GraphCurve::drawLines(QPainter* painter, const QwtScaleMap& xMap, const QwtScaleMap& yMap,
                           const QRectF& canvasRect, int from, int to) const
{
    if (from > to)
        return;
    // The points of the visible time span, and one beyond each end so that
    // the lines into and out of the canvas stay.
    const double left = xMap.invTransform(canvasRect.left());
    const double right = xMap.invTransform(canvasRect.right());
    const double low = std::min(left, right);
    const double high = std::max(left, right);
    auto first = std::lower_bound(x_.begin() + from, x_.begin() + to + 1, low);
    auto last = std::upper_bound(first, x_.begin() + to + 1, high);
    int begin = std::max(from, int(first - x_.begin()) - 1);
    int end = std::min(to, int(last - x_.begin()));
    const int columns = int(canvasRect.width()) + 1;
    if (end - begin + 1 <= 4 * columns) {
        QwtPlotCurve::drawLines(painter, xMap, yMap, canvasRect, begin, end);
        return;
    }

    QPolygonF polyline;
    polyline.reserve(4 * columns + 8);
    int column = 0;
    double firstY = 0, minY = 0, maxY = 0, lastY = 0;
    bool open = false;
    const auto flush = [&] {
        polyline << QPointF(column, firstY);
        if (minY != firstY || maxY != firstY) {
            polyline << QPointF(column, minY) << QPointF(column, maxY);
        }
        if (lastY != maxY)
            polyline << QPointF(column, lastY);
    };
    for (int i = begin; i <= end; ++i) {
        const int px = int(std::floor(xMap.transform(x_[size_t(i)])));
        const double py = yMap.transform(y_[size_t(i)]);
        if (open && px == column) {
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);
            lastY = py;
            continue;
        }
        if (open)
            flush();
        column = px;
        firstY = minY = maxY = lastY = py;
        open = true;
    }
    if (open)
        flush();
    QwtPainter::drawPolyline(painter, polyline);
}
