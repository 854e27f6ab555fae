#include "tests/app/shell/support/ScriptedShellDialogs.h"

#include <QDialog>
#include <QMenu>

namespace {

template <class T>
bool take(std::deque<T>& answers, T& answer)
{
    if (answers.empty())
        return false;
    answer = std::move(answers.front());
    answers.pop_front();
    return true;
}

}  // namespace

ScriptedShellDialogs::ScriptedShellDialogs()
{
    setShellDialogs(this);
}

ScriptedShellDialogs::~ScriptedShellDialogs()
{
    setShellDialogs(nullptr);
}

QStringList ScriptedShellDialogs::kinds() const
{
    QStringList result;
    for (const Shown& entry : shown)
        result << entry.kind;
    return result;
}

void ScriptedShellDialogs::critical(QWidget*, const QString& title, const QString& text)
{
    shown.push_back({"critical", title, text});
}

void ScriptedShellDialogs::information(QWidget*, const QString& title, const QString& text)
{
    shown.push_back({"information", title, text});
}

void ScriptedShellDialogs::warning(QWidget*, const QString& title, const QString& text)
{
    shown.push_back({"warning", title, text});
}

QMessageBox::StandardButton ScriptedShellDialogs::question(QWidget*, const QString& title, const QString& text,
                                                           QMessageBox::StandardButtons,
                                                           QMessageBox::StandardButton defaultButton)
{
    shown.push_back({"question", title, text});
    QMessageBox::StandardButton answer = defaultButton;
    take(questions, answer);
    return answer;
}

QString ScriptedShellDialogs::saveFileName(QWidget*, const QString& caption, const QString&, const QString& filter)
{
    shown.push_back({"save", caption, filter});
    QString answer;
    take(files, answer);
    return answer;
}

QString ScriptedShellDialogs::openFileName(QWidget*, const QString& caption, const QString&, const QString& filter)
{
    shown.push_back({"open", caption, filter});
    QString answer;
    take(files, answer);
    return answer;
}

QString ScriptedShellDialogs::text(QWidget*, const QString& title, const QString& label, const QString& initial,
                                   bool& accepted)
{
    shown.push_back({"text", title, label});
    QString answer = initial;
    accepted = take(texts, answer);
    return accepted ? answer : QString();
}

QAction* ScriptedShellDialogs::popup(QMenu& menu, const QPoint&)
{
    shown.push_back({"popup", menu.title(), QString()});
    std::function<QAction*(QMenu&)> choose;
    return take(menus, choose) ? choose(menu) : nullptr;
}

int ScriptedShellDialogs::exec(QDialog& dialog)
{
    shown.push_back({"exec", dialog.windowTitle(), dialog.metaObject()->className()});
    std::function<int(QDialog&)> run;
    return take(forms, run) ? run(dialog) : QDialog::Rejected;
}
