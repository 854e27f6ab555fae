#pragma once
// The parts of the views' tool bars: auto-raised buttons showing an action
// and vertical line separators.

#include <QFrame>

class QAction;
class QToolButton;

QToolButton* newToolButton(QAction* action, QWidget* parent);
QFrame* newSeparator(QWidget* parent, QFrame::Shadow shadow = QFrame::Sunken);
