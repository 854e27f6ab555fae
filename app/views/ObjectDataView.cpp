/*
 * Puts a DBJournalView in as the object view's content. updateView() rebuilds it for the current
 * object, refresh() also passes the time range and refills it, and the clear slot deletes records
 * of the selected kind before rebuilding.
 */
#include "app/views/ObjectDataView.h"

#include <QTreeView>

#include "app/views/EditDialogs.h"
#include "app/views/journal/DBJournalView.h"
#include "app/views/journal/JournalTypeNames.h"

ObjectDataView::ObjectDataView(QWidget* parent) : ObjectView(parent)
{
    journal_ = new DBJournalView(this);
    journal_->setDatabase(database());
    setContent(journal_);
    refresh();
}

void ObjectDataView::updateView()
{
    journal_->setObjectId(objectId());
    journal_->setDatabase(database());
    journal_->updateView();
}

void ObjectDataView::refresh()
{
    journal_->setUseRange(useRange());
    journal_->setBegin(begin());
    journal_->setEnd(end());
    journal_->setObjectId(objectId());
    journal_->setDatabase(database());
    journal_->fillTable();
}

void ObjectDataView::on_refresh()
{
    updateView();
}

void ObjectDataView::on_clear()
{
    clearRecords();
    updateView();
}

void ObjectDataView::clearRecords()
{
    const int kind = journal_->selectedDataType();
    if (kind == NoJournalKind)
        return;
    // The diesel folder shows no records: only an engine node clears, and only
    // its engine.
    const int engine = journal_->selectedDieselNumber();
    // A diesel node whose index has no parent is the folder itself; its children are the engines.
    const bool dieselFolder = kind == DieselJournal && !journal_->typeTree()->currentIndex().parent().isValid();
    if (dieselFolder)
        return;
    if (editDialogs().ask(this, QStringLiteral("Удаление записей"), QStringLiteral("Удалить все записи?")) !=
        QMessageBox::Yes)
        return;
    Vaultra::IDatabase* db = database();
    if (!db)
        return;
    CommonData::DateTime from = begin();
    CommonData::DateTime to = end();
    // Only diesel records are cleared by engine; every other kind passes 0.
    const auto number = static_cast<unsigned short>(kind == DieselJournal ? engine : 0);
    try {
        // The table type is the journal kind plus one, so kind 0 clears table type 1; the range
        // bounds are passed only while the range is in force, null pointers otherwise.
        db->ClearTable(static_cast<enTableType>(kind + 1), objectId(), number, 0, useRange() ? &from : nullptr,
                       useRange() ? &to : nullptr);
    } catch (...) {
        // What is left shows after the rebuild that follows.
    }
}
