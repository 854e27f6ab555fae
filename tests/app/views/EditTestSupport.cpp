/*
 * Implements the answers that edit-view tests give to dialogs. Each question is recorded as
 * "title: text" and answered from the queue. Each form run is counted and handed to runForm.
 * isqlOutput runs SQL through isql-fb on a database file.
 */
#include "tests/app/views/EditTestSupport.h"

#include <QDialog>
#include <fstream>

#include "tests/app/views/ViewTestSupport.h"

namespace ViewTests {

QMessageBox::StandardButton AnsweringEditDialogs::ask(QWidget*, const QString& title, const QString& text)
{
    questions << title + QStringLiteral(": ") + text;
    return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
}

int AnsweringEditDialogs::exec(QDialog& dialog)
{
    ++formsRun;
    // With no runForm set, every form ends as Rejected, as though it were closed unanswered.
    return runForm ? runForm(dialog) : QDialog::Rejected;
}

QString isqlOutput(const std::string& path, const std::string& sql)
{
    const std::string script = path + ".query.sql";
    {
        std::ofstream out(script, std::ios::binary);
        out << "connect '" << path << "' user 'SYSDBA';\n" << sql << "\n";
    }
    return commandOutput(QString::fromStdString("isql-fb -q -b -i '" + script + "'"));
}

}  // namespace ViewTests
