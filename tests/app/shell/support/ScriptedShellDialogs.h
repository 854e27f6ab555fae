#pragma once
// The shell's modal steps answered from a script: every box, chooser, menu
// and form run is recorded, and answers are taken in order. Installed for its
// lifetime.

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "app/shell/ShellDialogs.h"

class ScriptedShellDialogs : public IShellDialogs {
public:
    struct Shown {
        QString kind;  // "critical", "information", "warning", "question", "save", "open", "text", "popup", "exec"
        QString title;
        QString text;
    };

    ScriptedShellDialogs();
    ~ScriptedShellDialogs() override;

    // Answers, each used once in order. Without one: a question gets its
    // default button, a chooser or text box is cancelled, a menu closes
    // without a choice and a form is rejected.
    std::deque<QMessageBox::StandardButton> questions;
    std::deque<QString> files;
    std::deque<QString> texts;
    // Gets the menu; returns the action to choose (null for none).
    std::deque<std::function<QAction*(QMenu&)>> menus;
    // Gets the form (set it up, read it); returns its result code.
    std::deque<std::function<int(QDialog&)>> forms;

    std::vector<Shown> shown;
    // The kinds shown, in order.
    QStringList kinds() const;

    void critical(QWidget* parent, const QString& title, const QString& text) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString text(QWidget* parent, const QString& title, const QString& label, const QString& initial,
                 bool& accepted) override;
    QAction* popup(QMenu& menu, const QPoint& at) override;
    int exec(QDialog& dialog) override;
};
