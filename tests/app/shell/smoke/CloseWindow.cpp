// Waits (bounded) for a shown top-level window with the given title on the X
// display and sends it the window manager's standard close request
// (WM_DELETE_WINDOW), as a click on its close button would; with --wait-only
// it only waits. When none comes in time it names the windows that are shown.
// Exit status: 0 found (and sent), 1 no such window in time, 2 no display.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The window's title when it is shown, else empty: its UTF-8 _NET_WM_NAME,
// which every window Qt shows has (a title Qt gives itself, as the splash
// screen's, is not in WM_NAME as Latin-1), else its WM_NAME.
std::string shownTitle(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return std::string();
    Atom type = None;
    int format = 0;
    unsigned long length = 0;
    unsigned long left = 0;
    unsigned char* value = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &length, &left,
                           &value) == Success &&
        value && format == 8)
        title.assign(reinterpret_cast<const char*>(value), length);
    if (value)
        XFree(value);
    if (!title.empty())
        return title;
    char* name = nullptr;
    title = XFetchName(display, window, &name) && name ? name : "";
    if (name)
        XFree(name);
    return title;
}

// The first shown window with the title; the titles of all shown windows go
// to `seen` on the way.
Window find(Display* display, Window parent, const char* title, std::string& seen)
{
    Window root, above, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &above, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        const std::string shown = shownTitle(display, children[i]);
        if (!shown.empty())
            seen += " \"" + shown + "\"";
        found = shown == title ? children[i] : find(display, children[i], title, seen);
    }
    if (children)
        XFree(children);
    return found;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool waitOnly = argc == 4 && std::strcmp(argv[3], "--wait-only") == 0;
    if (argc != 3 && !waitOnly) {
        std::fprintf(stderr, "usage: %s <window title> <seconds to wait> [--wait-only]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    Window window = 0;
    std::string seen;
    for (;;) {
        seen.clear();
        window = find(display, DefaultRootWindow(display), argv[1], seen);
        if (window)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "no window titled \"%s\" was shown; shown:%s\n", argv[1],
                         seen.empty() ? " none" : seen.c_str());
            XCloseDisplay(display);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (waitOnly) {
        XCloseDisplay(display);
        return 0;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}
