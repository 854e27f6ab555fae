#pragma once
// The child windows of the MDI area that the main window finds again: one
// data window per object, one report window and one designer window per
// report file. A window is known from its showing until its end.

#include <map>
#include <string>

class ChildWindow;
class QMdiArea;

class ChildWindows {
public:
    enum Kind { ObjectData, Report, Designer, KindCount };

    explicit ChildWindows(QMdiArea* area);

    // The window of `kind` under `key` (a serial number in decimal or a report
    // path); null when there is none.
    ChildWindow* find(Kind kind, const std::string& key) const;
    // Brings that window to the front; false when there is none.
    bool activate(Kind kind, const std::string& key);
    // Adds `window` to the area under `key` and shows it maximized.
    void show(Kind kind, const std::string& key, ChildWindow* window);
    // Forgets `window` (it is ending).
    void forget(Kind kind, const ChildWindow* window);
    // Closes the window under `key`, if any, and forgets it.
    void close(Kind kind, const std::string& key);
    void closeAll();
    // Lets every window go at once, closed ones awaiting deletion included,
    // while their news can still reach this registry.
    void deleteAll();

    const std::map<std::string, ChildWindow*>& windows(Kind kind) const { return windows_[kind]; }

private:
    QMdiArea* area_;
    std::map<std::string, ChildWindow*> windows_[KindCount];
};
