#pragma once
// Every modal step of the desktop program's shell: message boxes, questions,
// file and text choosers, popup menus and running a form. The platform's by
// default; tests put in their own answers and read what was shown.

#include <QMessageBox>
#include <QPoint>
#include <QString>

class QAction;
class QDialog;
class QMenu;
class QWidget;

class IShellDialogs {
public:
    virtual ~IShellDialogs() = default;
    virtual void critical(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    // A question box with `buttons`; the button pressed (`defaultButton` on
    // Enter, Escape the box's escape button).
    virtual QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton) = 0;
    // The chosen file, or empty when cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    // A line of text; `accepted` tells whether OK closed the box.
    virtual QString text(QWidget* parent, const QString& title, const QString& label, const QString& initial,
                         bool& accepted) = 0;
    // Runs `menu` at `at` (screen coordinates); the action chosen, or null.
    virtual QAction* popup(QMenu& menu, const QPoint& at) = 0;
    // Runs `dialog` modally; its result code.
    virtual int exec(QDialog& dialog) = 0;
};

IShellDialogs& shellDialogs();
// Null restores the platform's dialogs; the caller keeps ownership.
void setShellDialogs(IShellDialogs* dialogs);
