#pragma once
// A curve that owns its two arrays and hands them to the plot without
// copying. Drawn as lines, it reduces a dense visible range to the first,
// lowest, highest and last value of each pixel column, so a replot costs one
// pass over the visible points and a few points per column to draw.

#include <qwt_plot_curve.h>
#include <vector>

class GraphCurve : public QwtPlotCurve {
public:
    GraphCurve(const QString& title, std::vector<double> x, std::vector<double> y);

protected:
    void drawLines(QPainter* painter, const QwtScaleMap& xMap, const QwtScaleMap& yMap, const QRectF& canvasRect,
                   int from, int to) const override;

private:
    std::vector<double> x_;
    std::vector<double> y_;
};
