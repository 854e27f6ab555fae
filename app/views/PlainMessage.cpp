#include "app/views/PlainMessage.h"

#include "app/views/DialogTitle.h"

QMessageBox::StandardButton plainMessage(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                         const QString& text, QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton)
{
    // A window not shown yet and given no place (a first start's main window
    // while it connects) stands at the top-left corner of the screen for
    // now: the box goes in the middle of the screen, as one without a
    // window does, where a window manager opens the window.
    const bool placed = parent && (parent->window()->isVisible() || parent->window()->testAttribute(Qt::WA_Moved));
    QMessageBox box(icon, title, text, buttons, placed ? parent : nullptr);
    box.setTextFormat(Qt::PlainText);
    fitTitle(box);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    const int answer = box.exec();
    // Closed without a button (Escape, the title bar): the box's escape button.
    return QMessageBox::StandardButton(answer);
}
