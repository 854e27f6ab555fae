#include "app/views/ScrollBar.h"

#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <cmath>

ScrollBar::ScrollBar(Qt::Orientation o, QWidget* parent) : QScrollBar(o, parent), reversed_(o == Qt::Vertical)
{
    moveSlider(0.0, 1.0);
    connect(this, &QScrollBar::sliderMoved, this, &ScrollBar::catchSliderMoved);
    connect(this, &QScrollBar::valueChanged, this, &ScrollBar::catchValueChanged);
}

void ScrollBar::setReversed(bool on)
{
    if (reversed_ == on)
        return;
    double min = 0.0, max = 0.0;
    visibleRange(value(), min, max);
    reversed_ = on;
    moveSlider(min, max);
}

void ScrollBar::setBase(double min, double max)
{
    if (min == minBase_ && max == maxBase_)
        return;
    double visibleMin = 0.0, visibleMax = 0.0;
    visibleRange(value(), visibleMin, visibleMax);
    minBase_ = min;
    maxBase_ = max;
    moveSlider(visibleMin, visibleMax);
}

void ScrollBar::moveSlider(double min, double max)
{
    const QSignalBlocker blocker(this);
    const int ticks = int(std::lround((max - min) / (maxBase_ - minBase_) * baseTicks_));
    setRange(ticks / 2, baseTicks_ - ticks / 2);
    setSingleStep(qMax(ticks / 200, 1));
    setPageStep(ticks);
    int position = int((min + (max - min) / 2 - minBase_) / (maxBase_ - minBase_) * baseTicks_);
    if (reversed_)
        position = baseTicks_ - position;
    setValue(position);
}

void ScrollBar::visibleRange(int value, double& min, double& max) const
{
    if (reversed_)
        value = baseTicks_ - value;
    const int half = pageStep() / 2;
    min = minBase_ + (maxBase_ - minBase_) * (value - half) / baseTicks_;
    max = minBase_ + (maxBase_ - minBase_) * (value + half) / baseTicks_;
}

int ScrollBar::thickness() const
{
    QStyleOptionSlider option;
    option.initFrom(this);
    if (orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, &option, this);
}

void ScrollBar::catchValueChanged(int value)
{
    double min = 0.0, max = 0.0;
    visibleRange(value, min, max);
    emit valueChanged(orientation(), min, max);
}

void ScrollBar::catchSliderMoved(int value)
{
    double min = 0.0, max = 0.0;
    visibleRange(value, min, max);
    emit sliderMoved(orientation(), min, max);
}
