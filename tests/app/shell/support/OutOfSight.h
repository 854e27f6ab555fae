#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QMdiArea>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

// What of a child window's content, the content as a whole and each of its
// controls, lies outside the part of the main window's area that shows, as
// "class text: where". Content larger than the area is cut at its edge: a
// graph's time axis below, a journal's filter at the right. What a scroll
// area holds is reached by scrolling it, so only the area itself counts.
inline bool scrolled(const QWidget& control, const QWidget& view)
{
    for (const QWidget* w = control.parentWidget(); w && w != &view; w = w->parentWidget())
        if (qobject_cast<const QScrollArea*>(w))
            return true;
    return false;
}

inline QStringList outOfSight(QMdiArea& area, QWidget& view)
{
    QStringList out;
    const QRect shown = area.viewport()->rect();
    QList<QWidget*> widgets = view.findChildren<QWidget*>();
    widgets.prepend(&view);
    for (QWidget* control : widgets) {
        if (!control->isVisible() || !(control == &view || qobject_cast<QAbstractButton*>(control) ||
                                       qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control)) ||
            scrolled(*control, view))
            continue;
        const QRect at(control->mapTo(area.viewport(), QPoint()), control->size());
        if (!shown.contains(at))
            out << QStringLiteral("%1 %2: %3,%4 %5x%6 of %7x%8")
                       .arg(control->metaObject()->className(), control->property("text").toString())
                       .arg(at.x())
                       .arg(at.y())
                       .arg(at.width())
                       .arg(at.height())
                       .arg(shown.width())
                       .arg(shown.height());
    }
    return out;
}
