#include "app/views/DialogTitle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLayout>
#include <QMessageBox>
#include <QWidget>
#include <algorithm>

namespace {

// The bar's icon, its three buttons and the margins about the title.
const int kTitleBarExtras = 120;

}  // namespace

int titleBarWidth(const QString& title)
{
    // Title bars mostly write in bold.
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarExtras;
}

void fitTitle(QWidget& window, QWidget* content)
{
    const int needed = titleBarWidth(window.windowTitle());
    if (!content) {
        window.setMinimumWidth(std::max(window.minimumWidth(), needed));
        return;
    }
    const QMargins margins = window.layout() ? window.layout()->contentsMargins() : QMargins();
    content->setMinimumWidth(std::max(content->minimumWidth(), needed - margins.left() - margins.right()));
}

void fitTitle(QMessageBox& box)
{
    // The box sets its own size from its layout on showing: a row of room
    // below its buttons widens it.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins();
    grid->addItem(new QSpacerItem(titleBarWidth(box.windowTitle()) - margins.left() - margins.right(), 0,
                                  QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}
