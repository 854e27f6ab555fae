#include "app/views/ViewDialogs.h"

#include <QPrintDialog>
#include <QPrinter>

#include "app/views/FileDialogs.h"
#include "app/views/PlainMessage.h"

namespace {

class PlatformDialogs : public IViewDialogs {
public:
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override
    {
        return askSaveFileName(parent, caption, folder, filter);
    }

    bool acceptPrint(QPrinter& printer, QWidget* parent) override
    {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }

    void critical(QWidget* parent, const QString& title, const QString& text) override
    {
        plainMessage(QMessageBox::Critical, parent, title, text);
    }
};

IViewDialogs* platformDialogs()
{
    static PlatformDialogs platform;
    return &platform;
}

IViewDialogs*& current()
{
    static IViewDialogs* dialogs = platformDialogs();
    return dialogs;
}

}  // namespace

IViewDialogs& viewDialogs()
{
    return *current();
}

void setViewDialogs(IViewDialogs* dialogs)
{
    current() = dialogs ? dialogs : platformDialogs();
}
