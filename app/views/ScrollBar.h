#pragma once
// A scroll bar over a range of plot values: the base range maps onto a fixed
// number of slider units, the visible range onto the slider.

#include <QScrollBar>

class ScrollBar : public QScrollBar {
    Q_OBJECT

public:
    ScrollBar(Qt::Orientation o, QWidget* parent);

    void setReversed(bool on);
    bool isReversed() const { return reversed_; }
    // The plot values that slider position `value` shows.
    void visibleRange(int value, double& min, double& max) const;
    // The style's extent of this bar.
    int thickness() const;

signals:
    void sliderMoved(Qt::Orientation, double, double);
    void valueChanged(Qt::Orientation, double, double);

public slots:
    virtual void setBase(double min, double max);
    virtual void moveSlider(double min, double max);

private slots:
    void catchValueChanged(int value);
    void catchSliderMoved(int value);

private:
    bool reversed_;
    double minBase_ = 0.0;
    double maxBase_ = 1.0;
    int baseTicks_ = 1000000;
};
