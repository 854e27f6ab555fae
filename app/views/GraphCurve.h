#pragma once
// A curve that owns its two arrays and hands them to the plot without
// copying. Drawn as lines, it reduces a dense visible range to the first,
// lowest, highest and last value of each pixel column, found in a few steps
// per column, so a replot of millions of points costs about what the
// columns do.

#include <qwt_plot_curve.h>
#include <vector>

#include "app/views/RangeExtremes.h"

class GraphCurve : public QwtPlotCurve {
public:
    GraphCurve(const QString& title, std::vector<double> x, std::vector<double> y);

protected:
    void drawLines(QPainter* painter, const QwtScaleMap& xMap, const QwtScaleMap& yMap, const QRectF& canvasRect,
                   int from, int to) const override;

private:
    std::vector<double> x_;
    std::vector<double> y_;
    RangeExtremes extremes_;
};
