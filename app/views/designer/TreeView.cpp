/*
 * Forwards context-menu events as a signal instead of handling them.
 */
#include "app/views/designer/TreeView.h"

TreeView::TreeView(QWidget* parent) : QTreeView(parent) {}

void TreeView::contextMenuEvent(QContextMenuEvent* e)
{
    emit contextMenu(e);
}
