#include "app/shell/ShellDialogs.h"

#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>

#include "app/views/DialogTitle.h"
#include "app/views/FileDialogs.h"
#include "app/views/PlainMessage.h"

namespace {

class PlatformDialogs : public IShellDialogs {
public:
    void critical(QWidget* parent, const QString& title, const QString& text) override
    {
        plainMessage(QMessageBox::Critical, parent, title, text);
    }

    void information(QWidget* parent, const QString& title, const QString& text) override
    {
        plainMessage(QMessageBox::Information, parent, title, text);
    }

    void warning(QWidget* parent, const QString& title, const QString& text) override
    {
        plainMessage(QMessageBox::Warning, parent, title, text);
    }

    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) override
    {
        return plainMessage(QMessageBox::Question, parent, title, text, buttons, defaultButton);
    }

    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override
    {
        return askSaveFileName(parent, caption, folder, filter);
    }

    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override
    {
        return askOpenFileName(parent, caption, folder, filter);
    }

    QString text(QWidget* parent, const QString& title, const QString& label, const QString& initial,
                 bool& accepted) override
    {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(title);
        dialog.setLabelText(label);
        dialog.setTextValue(initial);
        fitTitle(dialog, dialog.findChild<QLineEdit*>());
        accepted = dialog.exec() == QDialog::Accepted;
        return accepted ? dialog.textValue() : QString();
    }

    QAction* popup(QMenu& menu, const QPoint& at) override { return menu.exec(at); }

    int exec(QDialog& dialog) override { return dialog.exec(); }
};

IShellDialogs* platformDialogs()
{
    static PlatformDialogs platform;
    return &platform;
}

IShellDialogs*& current()
{
    static IShellDialogs* dialogs = platformDialogs();
    return dialogs;
}

}  // namespace

IShellDialogs& shellDialogs()
{
    return *current();
}

void setShellDialogs(IShellDialogs* dialogs)
{
    current() = dialogs ? dialogs : platformDialogs();
}
