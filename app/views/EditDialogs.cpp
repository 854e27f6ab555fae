/*
 * Sends every editing dialog through one replaceable IEditDialogs pointer: editDialogs() reads it,
 * setEditDialogs() swaps it, and the default forwards to Qt's question, colour and file dialogs.
 */
#include "app/views/EditDialogs.h"

#include <QColorDialog>
#include <QDialog>

#include "app/views/FileDialogs.h"
#include "app/views/PlainMessage.h"

namespace {

class PlatformDialogs : public IEditDialogs {
public:
    QMessageBox::StandardButton ask(QWidget* parent, const QString& title, const QString& text) override
    {
        return plainMessage(QMessageBox::Question, parent, title, text,
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
    }

    QColor colour(const QColor& initial, QWidget* parent) override { return QColorDialog::getColor(initial, parent); }

    QString openFileName(QWidget* parent, const QString& filter) override
    {
        return askOpenFileName(parent, QString(), QString(), filter);
    }

    int exec(QDialog& dialog) override { return dialog.exec(); }
};

IEditDialogs* platformDialogs()
{
    // A function-local static, built on first use and living until exit, so the pointer to it
    // stays valid.
    static PlatformDialogs platform;
    return &platform;
}

IEditDialogs*& current()
{
    // Starts at the platform dialogs, so editDialogs() works before any setEditDialogs() call.
    static IEditDialogs* dialogs = platformDialogs();
    return dialogs;
}

}  // namespace

IEditDialogs& editDialogs()
{
    return *current();
}

void setEditDialogs(IEditDialogs* dialogs)
{
    current() = dialogs ? dialogs : platformDialogs();
}
