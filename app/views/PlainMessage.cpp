#include "app/views/PlainMessage.h"

#include "app/views/DialogTitle.h"

QMessageBox::StandardButton plainMessage(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                         const QString& text, QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    fitTitle(box);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    const int answer = box.exec();
    // Closed without a button (Escape, the title bar): the box's escape button.
    return QMessageBox::StandardButton(answer);
}
