#pragma once
// A tree view that leaves its context menu to the receiver of contextMenu.

#include <QTreeView>

class TreeView : public QTreeView {
    Q_OBJECT

public:
    explicit TreeView(QWidget* parent);

signals:
    void contextMenu(QContextMenuEvent* e);

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
};
