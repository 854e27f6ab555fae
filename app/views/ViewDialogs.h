#pragma once
// The modal dialogs the views open: the save-file dialog, the print dialog and
// message boxes. The platform's by default; tests put in their own answers.

#include <QString>

class QPrinter;
class QWidget;

class IViewDialogs {
public:
    virtual ~IViewDialogs() = default;
    // The chosen file, or empty when cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    // True when the operator accepted printing on `printer` (as set up there).
    virtual bool acceptPrint(QPrinter& printer, QWidget* parent) = 0;
    virtual void critical(QWidget* parent, const QString& title, const QString& text) = 0;
};

IViewDialogs& viewDialogs();
// Null restores the platform's dialogs; the caller keeps ownership.
void setViewDialogs(IViewDialogs* dialogs);
