#include "app/views/GraphCurve.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <qwt_painter.h>
#include <qwt_scale_map.h>

GraphCurve::GraphCurve(const QString& title, std::vector<double> x, std::vector<double> y)
    : QwtPlotCurve(QwtText(title, QwtText::PlainText)), x_(std::move(x)), y_(std::move(y))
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
    const auto visibleFirst = std::lower_bound(x_.begin() + from, x_.begin() + to + 1, low);
    const auto visibleEnd = std::upper_bound(visibleFirst, x_.begin() + to + 1, high);
    const int begin = std::max(from, int(visibleFirst - x_.begin()) - 1);
    const int end = std::min(to, int(visibleEnd - x_.begin()));
    const int columns = int(canvasRect.width()) + 1;
    if (end - begin + 1 <= 4 * columns) {
        QwtPlotCurve::drawLines(painter, xMap, yMap, canvasRect, begin, end);
        return;
    }

    // Per pixel column the first, lowest, highest and last point, in the
    // order the curve visits them, at their own positions: the lines between
    // columns stay exactly those of the full curve.
    QPolygonF polyline;
    polyline.reserve(4 * columns + 8);
    int column = 0;
    QPointF first, lowest, highest, last;
    int lowestAt = 0, highestAt = 0;
    bool open = false;
    // On raster devices the plot draws on whole pixels; so do the points kept.
    const bool round = QwtPainter::roundingAlignment(painter);
    const auto flush = [&] {
        if (round)
            for (QPointF* p : {&first, &lowest, &highest, &last})
                *p = QPointF(qRound(p->x()), qRound(p->y()));
        polyline << first;
        const bool lowestFirst = lowestAt <= highestAt;
        for (const QPointF& p : {lowestFirst ? lowest : highest, lowestFirst ? highest : lowest})
            if (p != polyline.last())
                polyline << p;
        if (last != polyline.last())
            polyline << last;
    };
    for (int i = begin; i <= end; ++i) {
        const QPointF p(xMap.transform(x_[size_t(i)]), yMap.transform(y_[size_t(i)]));
        const int px = round ? qRound(p.x()) : int(std::floor(p.x()));
        if (open && px == column) {
            if (p.y() < lowest.y()) {
                lowest = p;
                lowestAt = i;
            }
            if (p.y() > highest.y()) {
                highest = p;
                highestAt = i;
            }
            last = p;
            continue;
        }
        if (open)
            flush();
        column = px;
        first = lowest = highest = last = p;
        lowestAt = highestAt = i;
        open = true;
    }
    if (open)
        flush();
    QwtPainter::drawPolyline(painter, polyline);
}
