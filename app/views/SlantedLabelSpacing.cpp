#include "app/views/SlantedLabelSpacing.h"

#include <QEvent>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <qwt_plot.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

namespace {

// Between two lines of labels, so that they do not touch.
const double Spacing = 2.0;

}  // namespace

SlantedLabelSpacing::SlantedLabelSpacing(QwtPlot* plot) : QObject(plot), plot_(plot)
{
    plot_->canvas()->installEventFilter(this);
}

bool SlantedLabelSpacing::fit()
{
    const QwtScaleWidget* axis = plot_->axisWidget(QwtPlot::xBottom);
    const QwtScaleDraw* draw = axis->scaleDraw();
    const double slant = std::sin(qDegreesToRadians(std::abs(draw->labelRotation())));
    if (slant <= 0.0)
        return false;
    const double lineHeight =
        draw->label(plot_->axisScaleDiv(QwtPlot::xBottom).lowerBound()).textSize(axis->font()).height();
    // Labels slanted by the same angle stand one above the next by their
    // distance along the axis times the slant's sine.
    const double distance = (lineHeight + Spacing) / slant;
    const int intervals = std::max(1, int(plot_->canvas()->contentsRect().width() / distance));
    if (intervals == plot_->axisMaxMajor(QwtPlot::xBottom))
        return false;
    plot_->setAxisMaxMajor(QwtPlot::xBottom, intervals);
    return true;
}

bool SlantedLabelSpacing::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && fit())
        plot_->replot();
    return QObject::eventFilter(watched, event);
}
