#pragma once
// An operator at the program's own save-file dialog: types a name into the
// next one that opens, in a given folder, and presses Enter. Should the
// dialog then ask whether to replace a file, the question is kept and
// answered No, and the dialog cancelled.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace FileDialogTyping {

// Call before the step that opens the dialog; `questions` gets the text of
// each question asked and must outlive the dialog.
inline void typeIntoNextDialog(const QString& folder, const QString& name, QStringList& questions)
{
    // Runs once the dialog waits for the operator.
    QTimer::singleShot(0, [folder, name, &questions] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->setDirectory(folder);
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
        // Runs once a question waits for an answer, if one is asked.
        QTimer::singleShot(0, [&questions] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                questions << box->text();
                box->button(QMessageBox::No)->click();
            }
        });
        // As Enter does: QFileDialog's own accept, reached through its base.
        QDialog* pressed = dialog;
        pressed->accept();
        if (dialog->isVisible())
            pressed->reject();
    });
}

}  // namespace FileDialogTyping
