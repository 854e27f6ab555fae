#pragma once
// A journal view with the tree of the record kinds the object has; the table
// shows the records of the kind chosen in the tree.

#include <QModelIndex>

#include "app/views/journal/BasicJournalView.h"

class QStandardItemModel;
class QTreeView;

class JournalView : public BasicJournalView {
    Q_OBJECT

public:
    explicit JournalView(QWidget* parent);

    // Rebuilds the tree and the bookkeeping labels, then refills the table
    // (empty: no node is current after a rebuild).
    void updateView() override;
    // Reads the records of the current node's kind again.
    void fillTable();
    // The JournalKind of the current node; -1 for none and for "Теги".
    int selectedDataType() const;
    // The engine of the current node when it is of the diesel kind (0 for the
    // folder), else -1.
    int selectedDieselNumber() const;

    QTreeView* typeTree() const { return typeTree_; }

public slots:
    void on_data_type_clicked(const QModelIndex& index);

private:
    void addTagNodes();
    void fillColumns(int kind);
    void fillRecords(int kind);
    // Every column as wide as its header and the rows shown need; the date
    // column as a time to the second.
    void fitColumns();

    QStandardItemModel* typeModel_;
    QTreeView* typeTree_;
    QModelIndex tagsNodeIndex_;
    bool tagsNodeCreated_ = false;
    // Cleared by every rebuild: the new node in the same row is another node.
    QModelIndex lastClickedIndex_;
};
