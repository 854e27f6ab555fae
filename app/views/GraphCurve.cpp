#include "app/views/GraphCurve.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <qwt_painter.h>
#include <qwt_scale_map.h>

GraphCurve::GraphCurve(const QString& title, std::vector<double> x, std::vector<double> y)
    : QwtPlotCurve(QwtText(title, QwtText::PlainText)), x_(std::move(x)), y_(std::move(y)), extremes_(y_)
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
    // columns stay exactly those of the full curve. A column's points are
    // found by halving (the times are sorted), its extremes from the blocks'
    // known extremes, so a paint costs a few steps per column, not one per
    // point.
    QPolygonF polyline;
    polyline.reserve(4 * columns + 8);
    // On raster devices the plot draws on whole pixels; so do the points kept.
    const bool round = QwtPainter::roundingAlignment(painter);
    const auto at = [&](int i) { return QPointF(xMap.transform(x_[size_t(i)]), yMap.transform(y_[size_t(i)])); };
    const auto columnOf = [&](int i) {
        const double px = xMap.transform(x_[size_t(i)]);
        return round ? qRound(px) : int(std::floor(px));
    };
    const bool rising = xMap.p1() <= xMap.p2();
    for (int i = begin; i <= end;) {
        const int column = columnOf(i);
        // The first point past this column.
        int low = i + 1, high = end + 1;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            const int c = columnOf(middle);
            if (rising ? c <= column : c >= column)
                low = middle + 1;
            else
                high = middle;
        }
        size_t smallest = 0, largest = 0;
        extremes_.find(size_t(i), size_t(low), smallest, largest);
        QPointF first = at(i), last = at(low - 1);
        QPointF a = at(int(smallest)), b = at(int(largest));
        int aAt = int(smallest), bAt = int(largest);
        // Of the two, the one higher on the screen comes first in `lowest`,
        // as a walk over every point would find them.
        if (b.y() < a.y() || (b.y() == a.y() && bAt < aAt)) {
            std::swap(a, b);
            std::swap(aAt, bAt);
        }
        QPointF lowest = a, highest = b;
        if (round)
            for (QPointF* p : {&first, &lowest, &highest, &last})
                *p = QPointF(qRound(p->x()), qRound(p->y()));
        polyline << first;
        const bool lowestFirst = aAt <= bAt;
        for (const QPointF& p : {lowestFirst ? lowest : highest, lowestFirst ? highest : lowest})
            if (p != polyline.last())
                polyline << p;
        if (last != polyline.last())
            polyline << last;
        i = low;
    }
    QwtPainter::drawPolyline(painter, polyline);
}
