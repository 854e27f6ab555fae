#pragma once
// Keeps the slanted labels of a plot's bottom axis apart at any width: each
// stands at least a line of text above the next. A narrow plot shows fewer
// of them, rather than labels that run into one another.

#include <QObject>

class QEvent;
class QwtPlot;

class SlantedLabelSpacing : public QObject {
public:
    // A child of `plot`, following the size of its canvas.
    explicit SlantedLabelSpacing(QwtPlot* plot);

    // Sets the most labels that keep apart on the canvas's width; tells
    // whether that changed (the plot then wants a replot).
    bool fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QwtPlot* plot_;
};
