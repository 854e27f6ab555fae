#pragma once
// The modal dialogs of the editing views (journal deletion, the report
// designer and its variable list): questions, the colour and open-file
// dialogs, and running a form. The platform's by default; tests put in their
// own answers.

#include <QColor>
#include <QMessageBox>
#include <QString>

class QDialog;
class QWidget;

class IEditDialogs {
public:
    virtual ~IEditDialogs() = default;
    // A question with Yes, No and Cancel, No being the default; the answer.
    virtual QMessageBox::StandardButton ask(QWidget* parent, const QString& title, const QString& text) = 0;
    // The chosen colour; invalid when cancelled.
    virtual QColor colour(const QColor& initial, QWidget* parent) = 0;
    // The chosen file, or empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& filter) = 0;
    // Runs `dialog` modally; its result code.
    virtual int exec(QDialog& dialog) = 0;
};

IEditDialogs& editDialogs();
// Null restores the platform's dialogs; the caller keeps ownership.
void setEditDialogs(IEditDialogs* dialogs);
