/*
 * On the X11 platform, learns the two close-request atoms through a short-lived connection of its
 * own and installs itself as the application's native event filter. While background work is being
 * waited for, it takes a window manager delete request aimed at the watched window and posts a
 * close of that window. Every other event passes on to Qt.
 */
#include "app/shell/WindowCloseRequests.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>

#include "app/views/BackgroundWork.h"

namespace {

uint32_t atom(xcb_connection_t* connection, const char* name)
{
    // The second argument (only-if-exists) is 1, so an atom the server does not know gives 0
    // instead of being created; a failed request gives 0 too.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const uint32_t found = reply ? reply->atom : 0;
    std::free(reply);
    return found;
}

}  // namespace

WindowCloseRequests::WindowCloseRequests()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // Atoms are the server's: a connection of our own names the same ones
    // that Qt's sees.
    const QByteArray display = qgetenv("DISPLAY");
    xcb_connection_t* connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    if (connection && !xcb_connection_has_error(connection)) {
        protocols_ = atom(connection, "WM_PROTOCOLS");
        deleteWindow_ = atom(connection, "WM_DELETE_WINDOW");
    }
    if (connection)
        xcb_disconnect(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowCloseRequests::~WindowCloseRequests()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void WindowCloseRequests::watch(QWidget* window)
{
    window_ = window;
}

bool WindowCloseRequests::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (eventType != "xcb_generic_event_t" || !deleteWindow_ || !window_ || !waitingForBackgroundWork())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, and the window manager sends its close
    // requests that way, so it is masked off.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    // Format 32 puts the requested protocol's atom in the first 32-bit word.
    if (request->format != 32 || request->type != protocols_ || request->data.data32[0] != deleteWindow_ ||
        request->window != window_->internalWinId())
        return false;
    // Posted, not input: the wait for the work runs it. Closed directly, the
    // window is not held back by the notice that blocks it.
    QTimer::singleShot(0, window_.data(), [window = window_] {
        // The copied QPointer is null if the window was destroyed before the posted call ran.
        if (window)
            window->close();
    });
    // True consumes the event, so Qt never sees it.
    return true;
}
