#pragma once
// What of a window's text does not fit at the size it opens with: labels and
// buttons narrower than their text, tab bars that scroll, columns narrower
// than their header, a title wider than the window leaves its bar.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStringList>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

// Descriptions of the texts of `window` (shown) that do not fit, empty when
// all do.
inline QStringList cutTexts(QWidget& window)
{
    QStringList cut;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&window) && !label->wordWrap() && !label->text().isEmpty() &&
            label->width() < label->minimumSizeHint().width())
            cut << QStringLiteral("label \"%1\": %2 of %3")
                       .arg(label->text())
                       .arg(label->width())
                       .arg(label->minimumSizeHint().width());
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&window) && !button->text().isEmpty() && !qobject_cast<QToolButton*>(button) &&
            button->width() < button->sizeHint().width())
            cut << QStringLiteral("button \"%1\": %2 of %3")
                       .arg(button->text())
                       .arg(button->width())
                       .arg(button->sizeHint().width());
    }
    for (QTabBar* tabs : window.findChildren<QTabBar*>()) {
        for (QToolButton* scroll : tabs->findChildren<QToolButton*>())
            if (scroll->isVisibleTo(&window))
                cut << QStringLiteral("tabs scroll");
    }
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        auto* header = view->findChild<QHeaderView*>();
        if (!view->isVisibleTo(&window) || !header || header->orientation() != Qt::Horizontal)
            continue;
        for (int section = 0; section < header->count(); ++section) {
            const QString text = view->model()->headerData(section, Qt::Horizontal).toString();
            if (header->sectionSize(section) < header->fontMetrics().horizontalAdvance(text))
                cut << QStringLiteral("column \"%1\"").arg(text);
        }
    }
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(window.windowTitle());
    if (window.width() < title + 100)
        cut << QStringLiteral("title \"%1\": %2 of %3").arg(window.windowTitle()).arg(window.width()).arg(title + 100);
    return cut;
}
