#pragma once
// The program's file dialogs: Qt's own, Russian throughout. Qt writes the
// files' dates and sizes in the machine's locale ("15 Dec", "33 bytes"),
// whatever locale the program sets; the dialogs write them as the operator
// reads every other date and number.

#include <QFileDialog>
#include <QString>
#include <memory>

class QWidget;

// Empty when the operator cancels. A name typed without a suffix gets the
// first one of the filter, and the dialog asks before it replaces a file.
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
QString askOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);

// The dialog they show, not shown yet. `folder` may name a file to offer.
std::unique_ptr<QFileDialog> newFileDialog(QWidget* parent, const QString& caption, const QString& folder,
                                           const QString& filter, QFileDialog::AcceptMode mode);
