#pragma once
// What the view benchmarks watch while a view opens or refreshes on the GUI
// thread: the longest time the window could not repaint, and when the first
// waiting notice was drawn.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "app/views/ProgressForm.h"

namespace ViewWatches {

// The longest time between two turns of the GUI thread's event loop while it
// runs, measured by a 20 ms timer.
class RepaintGap {
public:
    RepaintGap()
    {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(20);
    }
    double stop()
    {
        tick();
        timer_.stop();
        return longest_ / 1000.0;
    }

private:
    void tick()
    {
        const qint64 now = clock_.elapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// When the first waiting notice is drawn, in seconds from the start.
class NoticeWatch : public QObject {
public:
    NoticeWatch()
    {
        clock_.start();
        qApp->installEventFilter(this);
    }
    ~NoticeWatch() override { qApp->removeEventFilter(this); }
    double first() const { return first_; }  // -1: never drawn

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (first_ < 0 && event->type() == QEvent::Paint && qobject_cast<ProgressForm*>(watched))
            first_ = clock_.elapsed() / 1000.0;
        return false;
    }

private:
    QElapsedTimer clock_;
    double first_ = -1;
};

// Paints the view and lets the events it caused through, as the window
// system would show it.
inline void drawNow(QWidget& view)
{
    view.repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace ViewWatches
