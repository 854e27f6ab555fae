#pragma once
// A journal view with the tree of the record kinds the object has; the table
// shows the records of the kind chosen in the tree. A read that fails shows
// nothing of what was read: the view and a message box tell the failure.
// The records are read on a thread of their own under a waiting notice, as a
// report computes: the window goes on meanwhile, and the program's end (its
// close button, a signal) cancels the read and shows nothing.

#include <QModelIndex>
#include <functional>

#include "app/views/journal/BasicJournalView.h"
#include "app/views/journal/JournalRecordModel.h"

class QStandardItemModel;
class QTreeView;

class JournalView : public BasicJournalView {
    Q_OBJECT

public:
    explicit JournalView(QWidget* parent);

    // Rebuilds the tree and the bookkeeping labels, then refills the table
    // (empty: no node is current after a rebuild). A failed read leaves the
    // tree, the labels and the table empty.
    void updateView() override;
    // Reads the records of the current node's kind again; after a rebuild
    // that failed, it reads nothing and the failure stays.
    void fillTable();
    // Asked for while the records are read (the window goes on meanwhile),
    // either runs once the read under way has returned, and what that read
    // gave is not shown: it was for a filter no longer in force.
    // The JournalKind of the current node; -1 for none and for "Теги".
    int selectedDataType() const;
    // The engine of the current node when it is of the diesel kind (0 for the
    // folder), else -1.
    int selectedDieselNumber() const;

    QTreeView* typeTree() const { return typeTree_; }

public slots:
    void on_data_type_clicked(const QModelIndex& index);

protected:
    // A read of one kind's records (diesel: of `engine`; tags: every number),
    // made on the application's thread and run on a thread of its own: it
    // holds whatever it reads with, as the view may change meanwhile, and
    // answers whether it succeeded.
    using RecordRead = std::function<bool(JournalRecords&)>;
    virtual RecordRead recordRead(int kind, int engine) = 0;

private:
    enum class ReadEnd { Read, Failed, Stopped };

    // Runs the rebuilds and refills asked for, each once, until no more is.
    void runAsked();
    // False, and the failure shown, when a read failed.
    bool rebuild();
    void refill();
    // Each false at the first read that fails.
    bool buildTree();
    bool addTagNodes();
    // Stopped: the program's end cut the read short.
    ReadEnd readRecords(int kind, int engine, JournalRecords& out);
    // Empties what was read and shows `failure` in its place; `tell` also
    // puts it in a message box.
    void showReadFailure(const QString& failure, bool tell);
    // Every column as wide as its header and the rows shown need; the date
    // column as a time to the second.
    void fitColumns();

    QStandardItemModel* typeModel_;
    QTreeView* typeTree_;
    QModelIndex tagsNodeIndex_;
    bool tagsNodeCreated_ = false;
    // Cleared by every rebuild: the new node in the same row is another node.
    // Cleared by a fill that failed too, so that a click reads again.
    QModelIndex lastClickedIndex_;
    // Why the last rebuild failed; empty when it did not.
    QString treeFailure_;
    // A rebuild or refill runs; one asked for meanwhile waits for it.
    bool busy_ = false;
    bool rebuildAsked_ = false;
    bool refillAsked_ = false;
};
