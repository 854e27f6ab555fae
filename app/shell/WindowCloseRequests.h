#pragma once
// The main window's close button while the application's thread waits for
// background work (a report computing, BackgroundWork.h). Qt drops the window
// manager's close request of a window that the modal waiting notice blocks: a
// month's report would keep the program for its whole computation. Taken here
// first, the request closes the window at once, and the quit that follows
// stops the work and cancels the database call it waits in, as at a
// termination signal.
// Only the X11 platform has such requests; elsewhere this does nothing.

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <cstdint>

class QWidget;

class WindowCloseRequests : public QAbstractNativeEventFilter {
public:
    // Installs itself on the application, which must exist.
    WindowCloseRequests();
    ~WindowCloseRequests() override;
    WindowCloseRequests(const WindowCloseRequests&) = delete;
    WindowCloseRequests& operator=(const WindowCloseRequests&) = delete;

    // The window whose close requests are taken; null: none.
    void watch(QWidget* window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    QPointer<QWidget> window_;
    // The X11 atoms of the window manager's close request; 0 when unknown.
    uint32_t protocols_ = 0;
    uint32_t deleteWindow_ = 0;
};
