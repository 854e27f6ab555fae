#include "app/shell/forms/DialogTitle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLayout>
#include <QWidget>
#include <algorithm>

namespace {

// The bar's icon, its three buttons and the margins about the title.
const int kTitleBarExtras = 120;

}  // namespace

void fitTitle(QWidget& window, QWidget* content)
{
    // Title bars mostly write in bold.
    QFont font = QApplication::font();
    font.setBold(true);
    const int needed = QFontMetrics(font).horizontalAdvance(window.windowTitle()) + kTitleBarExtras;
    if (!content) {
        window.setMinimumWidth(std::max(window.minimumWidth(), needed));
        return;
    }
    const QMargins margins = window.layout() ? window.layout()->contentsMargins() : QMargins();
    content->setMinimumWidth(std::max(content->minimumWidth(), needed - margins.left() - margins.right()));
}
