/*
 * Keeps, for each kind, a map from key to window beside the MDI area. show adds a window to the
 * area and registers it, while forget and close remove entries, so each key maps to at most one
 * window.
 */
#include "app/shell/windows/ChildWindows.h"

#include <QList>
#include <QMdiArea>
#include <QPointer>

#include "app/views/ChildWindow.h"

ChildWindows::ChildWindows(QMdiArea* area) : area_(area) {}

ChildWindow* ChildWindows::find(Kind kind, const std::string& key) const
{
    auto found = windows_[kind].find(key);
    return found == windows_[kind].end() ? nullptr : found->second;
}

bool ChildWindows::activate(Kind kind, const std::string& key)
{
    ChildWindow* window = find(kind, key);
    if (!window)
        return false;
    area_->setActiveSubWindow(window);
    return true;
}

void ChildWindows::show(Kind kind, const std::string& key, ChildWindow* window)
{
    area_->addSubWindow(window, Qt::WindowFlags());
    // A second window shown under the same key replaces the first one's entry.
    windows_[kind][key] = window;
    window->show();
    window->setWindowState(Qt::WindowMaximized);
}

void ChildWindows::forget(Kind kind, const ChildWindow* window)
{
    auto& windows = windows_[kind];
    // A linear search by pointer, because the window is known but its key is not; only the first
    // match is removed.
    for (auto entry = windows.begin(); entry != windows.end(); ++entry) {
        if (entry->second == window) {
            windows.erase(entry);
            return;
        }
    }
}

void ChildWindows::close(Kind kind, const std::string& key)
{
    ChildWindow* window = find(kind, key);
    if (!window)
        return;
    windows_[kind].erase(key);
    window->close();
}

void ChildWindows::closeAll()
{
    area_->closeAllSubWindows();
}

void ChildWindows::deleteAll()
{
    // Guarded pointers: a window deleted while an earlier one is deleted reads as null, and
    // deleting null does nothing.
    QList<QPointer<QMdiSubWindow>> windows;
    for (QMdiSubWindow* window : area_->findChildren<QMdiSubWindow*>())
        windows << window;
    for (const QPointer<QMdiSubWindow>& window : windows)
        delete window.data();
}
