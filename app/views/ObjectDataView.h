#pragma once
// One object's stored records by kind: the filter bar above a journal view,
// which can also delete the object's records of the chosen kind.

#include "app/views/ObjectView.h"

class DBJournalView;

class ObjectDataView : public ObjectView {
    Q_OBJECT

public:
    explicit ObjectDataView(QWidget* parent);

    DBJournalView* journal() const { return journal_; }

    // Hands the object and database to the journal view and rebuilds it.
    void updateView() override;
    // Hands the range, object and database over and refills the table.
    void refresh() override;
    // After the operator's Yes, deletes the records of the chosen kind (of the
    // chosen engine for diesel records), within the range when it is on.
    void clearRecords();

public slots:
    void on_refresh();
    void on_clear();

private:
    DBJournalView* journal_;
};
