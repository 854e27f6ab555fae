#pragma once
// Message boxes whose text is shown as written: a name or path holding "<" or
// "&" is no markup.

#include <QMessageBox>

QMessageBox::StandardButton plainMessage(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                         const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                         QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
