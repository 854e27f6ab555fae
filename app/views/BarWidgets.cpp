/*
 * Creates tool bar parts, and each widget gets `parent`, which then owns it and deletes it along
 * with itself.
 */
#include "app/views/BarWidgets.h"

#include <QToolButton>

QToolButton* newToolButton(QAction* action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    return button;
}

QFrame* newSeparator(QWidget* parent, QFrame::Shadow shadow)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(shadow);
    return line;
}
