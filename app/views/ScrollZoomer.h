#pragma once
// A plot zoomer that shows scroll bars over the zoomed area: a rubber band
// zooms in, the bars scroll the zoomed window across the zoom base.

#include <qwt_plot_zoomer.h>

class ScrollBar;

class ScrollZoomer : public QwtPlotZoomer {
    Q_OBJECT

public:
    explicit ScrollZoomer(QWidget* canvas);
    ~ScrollZoomer() override;

    bool eventFilter(QObject* object, QEvent* event) override;

    virtual void setCorner(QWidget* w);
    virtual ScrollBar* ensureScrollBar(Qt::Orientation o);
    virtual void syncScrollBars();
    virtual void placeScrollBars(const QRect& rect);

    // Null until first needed.
    ScrollBar* horizontalScrollBar() const { return horizontal_.bar; }
    ScrollBar* verticalScrollBar() const { return vertical_.bar; }

protected:
    void rescale() override;

private slots:
    void scrollBarMoved(Qt::Orientation o, double min, double max);

private:
    // A bar lies on the side opposite to its axis scale and shows as needed.
    struct ScrollData {
        ScrollBar* bar = nullptr;
    };

    bool scrollBarNeeded(Qt::Orientation o) const;
    // The plot axis whose canvas margin a bar of that orientation takes.
    int oppositeAxis(Qt::Orientation o) const;
    bool barVisible(const ScrollData& data) const;

    QWidget* corner_ = nullptr;
    ScrollData horizontal_;
    ScrollData vertical_;
    bool inZoom_ = false;
};
