#pragma once
// The editing views' dialogs answered by the tests: questions from a queue
// (Cancel when it is empty), the colour and open-file answers, and forms run
// by a test function in place of their modal loop.

#include <QColor>
#include <QList>
#include <QStringList>
#include <functional>
#include <string>

#include "app/views/EditDialogs.h"

namespace ViewTests {

class AnsweringEditDialogs : public IEditDialogs {
public:
    AnsweringEditDialogs() { setEditDialogs(this); }
    ~AnsweringEditDialogs() override { setEditDialogs(nullptr); }

    QMessageBox::StandardButton ask(QWidget*, const QString& title, const QString& text) override;
    QColor colour(const QColor&, QWidget*) override { return colourAnswer; }
    QString openFileName(QWidget*, const QString&) override { return fileAnswer; }
    int exec(QDialog& dialog) override;

    QList<QMessageBox::StandardButton> answers;
    // "title: text" of every question asked.
    QStringList questions;
    QColor colourAnswer;
    QString fileAnswer;
    // Fills the form and answers its result code; Rejected when unset.
    std::function<int(QDialog&)> runForm;
    int formsRun = 0;
};

// Output of isql-fb running `sql` on the database file at `path`, which no
// connection of this process may hold (the embedded engine locks the file).
QString isqlOutput(const std::string& path, const std::string& sql);

}  // namespace ViewTests
