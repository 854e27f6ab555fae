#include "app/views/journal/JournalView.h"

#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <list>

#include "app/reports/ComputationStop.h"
#include "app/views/BackgroundWork.h"
#include "app/views/ProgressForm.h"
#include "app/views/ViewDialogs.h"
#include "app/views/journal/JournalTypeNames.h"
#include "database/CancelOperations.h"

namespace {

const char* const FolderIcon = ":/Resources/folder.png";
const char* const GearIcon = ":/Resources/Gear Alt.png";
const char* const ConnectIcon = ":/Resources/Connect.png";

// Tags of every number are listed together.
const int AllTagNumbers = -1;

// "Дизель " is seven characters; the engine number follows.
const int DieselPrefixLength = 7;

QStandardItem* newNode(const QString& text, const char* icon)
{
    auto* item = new QStandardItem;
    item->setData(text, Qt::EditRole);
    item->setData(QIcon(QString::fromLatin1(icon)), Qt::DecorationRole);
    return item;
}

}  // namespace

JournalView::JournalView(QWidget* parent) : BasicJournalView(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    typeModel_ = new QStandardItemModel(1, 1, this);
    typeModel_->setHeaderData(0, Qt::Horizontal, QStringLiteral("Тип данных"), Qt::EditRole);
    typeTree_ = new QTreeView(this);
    typeTree_->setMaximumWidth(250);
    typeTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    typeTree_->setModel(typeModel_);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    splitter->addWidget(recordTable());
    splitter->addWidget(typeTree_);
    contentLayout()->addWidget(splitter);
    setTabOrder(typeTree_, recordTable());

    connect(typeTree_, &QTreeView::clicked, this, &JournalView::on_data_type_clicked);
}

void JournalView::updateView()
{
    rebuildAsked_ = true;
    if (!busy_)
        runAsked();
}

void JournalView::fillTable()
{
    refillAsked_ = true;
    if (!busy_)
        runAsked();
}

void JournalView::runAsked()
{
    QPointer<JournalView> alive(this);
    busy_ = true;
    try {
        while (rebuildAsked_ || refillAsked_) {
            const bool rebuildFirst = rebuildAsked_;
            rebuildAsked_ = refillAsked_ = false;
            if (rebuildFirst && !rebuild())
                continue;
            refill();
            if (!alive)
                return;
        }
    } catch (...) {
        // A read that ran out of memory: the next one is asked for afresh.
        if (alive)
            busy_ = rebuildAsked_ = refillAsked_ = false;
        throw;
    }
    busy_ = false;
}

bool JournalView::rebuild()
{
    typeModel_->removeRows(0, typeModel_->rowCount());
    tagsNodeCreated_ = false;
    tagsNodeIndex_ = QModelIndex();
    lastClickedIndex_ = QModelIndex();
    treeFailure_.clear();
    // Kinds left out and positions of 0 would pass for an object without them.
    if (!buildTree()) {
        treeFailure_ = readFailureText();
        showReadFailure(treeFailure_, true);
        return false;
    }
    return true;
}

bool JournalView::buildTree()
{
    std::list<unsigned char> engines;
    if (!GetDieselNumbers(engines))
        return false;
    if (!engines.empty()) {
        QStandardItem* diesel = newNode(journalTypeNames().at(DieselJournal), FolderIcon);
        diesel->setColumnCount(1);
        for (unsigned char engine : engines)
            diesel->appendRow(newNode(QStringLiteral("Дизель %1").arg(int(engine)), GearIcon));
        typeModel_->appendRow(diesel);
        typeTree_->expand(diesel->index());
    }

    bool present = false;
    if (!GPSDataExist(present))
        return false;
    if (present)
        typeModel_->appendRow(newNode(journalTypeNames().at(GpsJournal), ConnectIcon));

    if (!addTagNodes())
        return false;

    if (!SysDataExist(present))
        return false;
    if (present)
        typeModel_->appendRow(newNode(journalTypeNames().at(SysJournal), GearIcon));

    int framePtr = 0;
    int session = 0;
    int rotations = 0;
    if (!GetFramePtr(framePtr) || !GetSessionID(session) || !GetRotationCount(rotations))
        return false;
    framePtrLabel()->setText(QString::number(framePtr));
    sessionLabel()->setText(QString::number(session));
    rotationLabel()->setText(QString::number(rotations));
    return true;
}

bool JournalView::addTagNodes()
{
    bool present[4] = {};
    if (!BitTagDataExist(present[0]) || !ByteTagDataExist(present[1]) || !IntTagDataExist(present[2]) ||
        !FloatTagDataExist(present[3]))
        return false;
    QStandardItem* tags = nullptr;
    for (int i = 0; i < 4; ++i) {
        if (!present[i])
            continue;
        if (!tags) {
            tags = newNode(QStringLiteral("Теги"), FolderIcon);
            tags->setColumnCount(1);
            typeModel_->appendRow(tags);
            tagsNodeIndex_ = tags->index();
            tagsNodeCreated_ = true;
        }
        tags->appendRow(newNode(journalTypeNames().at(BitTagJournal + i), GearIcon));
    }
    if (tags)
        typeTree_->expand(tags->index());
    return true;
}

void JournalView::showReadFailure(const QString& failure, bool tell)
{
    if (!treeFailure_.isEmpty()) {
        typeModel_->removeRows(0, typeModel_->rowCount());
        tagsNodeCreated_ = false;
        tagsNodeIndex_ = QModelIndex();
        for (QLabel* label : {framePtrLabel(), sessionLabel(), rotationLabel()})
            label->clear();
    }
    lastClickedIndex_ = QModelIndex();
    recordModel()->clear();
    recordCountLabel()->clear();
    readFailureLabel()->setText(failure);
    readFailureLabel()->show();
    if (tell)
        viewDialogs().critical(this, QStringLiteral("Ошибка"), failure);
}

int JournalView::selectedDataType() const
{
    const QModelIndex current = typeTree_->currentIndex();
    if (!current.isValid())
        return NoJournalKind;
    const QModelIndex parent = current.parent();
    const bool ownText = !parent.isValid() || (tagsNodeCreated_ && parent == tagsNodeIndex_);
    const QString text = (ownText ? current : parent).data(Qt::DisplayRole).toString();
    return journalTypeNames().indexOf(text);
}

int JournalView::selectedDieselNumber() const
{
    if (selectedDataType() != DieselJournal)
        return -1;
    // A text that is no number reads as engine 0, as the folder does.
    return typeTree_->currentIndex().data(Qt::DisplayRole).toString().mid(DieselPrefixLength).toInt();
}

void JournalView::on_data_type_clicked(const QModelIndex& index)
{
    if (index == lastClickedIndex_)
        return;
    lastClickedIndex_ = index;
    fillTable();
}

void JournalView::refill()
{
    recordModel()->clear();
    // The count of what was shown before would stand for the records being read.
    recordCountLabel()->clear();
    QString failure = treeFailure_;
    const bool told = !failure.isEmpty();
    const int kind = selectedDataType();
    const bool folder = !typeTree_->currentIndex().parent().isValid();
    const bool readsRecords =
        kind != NoJournalKind && !(folder && (kind == DieselJournal || kind >= BitTagJournal));
    if (failure.isEmpty() && readsRecords) {
        QPointer<JournalView> alive(this);
        JournalRecords records;
        const ReadEnd end = readRecords(kind, selectedDieselNumber(), records);
        if (!alive)
            return;
        if (end == ReadEnd::Stopped) {
            // The program ends: nothing to tell, and nothing more to read.
            rebuildAsked_ = refillAsked_ = false;
            return;
        }
        if (rebuildAsked_ || refillAsked_)
            return;
        if (end == ReadEnd::Failed)
            failure = readFailureText();
        else
            recordModel()->show(kind, std::move(records));
    }
    if (!failure.isEmpty()) {
        showReadFailure(failure, !told);
        return;
    }
    readFailureLabel()->hide();
    fitColumns();
    recordCountLabel()->setText(QString::number(recordModel()->rowCount()));
}

JournalView::ReadEnd JournalView::readRecords(int kind, int engine, JournalRecords& out)
{
    const RecordRead read = recordRead(kind, engine);
    const unsigned long cancelsBefore = Vaultra::CancelsAskedFor();
    bool done = false;
    bool stopped = false;
    ProgressNotice notice(this, "Чтение данных");
    // Only what the work owns or holds: the view may go meanwhile.
    runInBackground([&read, &out, &done, &stopped] {
        try {
            done = read(out);
            VariableLibrary::stopComputationIfAsked();
        } catch (const VariableLibrary::ComputationStopped&) {
            stopped = true;
            throw;
        }
    });
    // A read that the end of the program cut short is that stop.
    if (stopped || (!done && Vaultra::CancelsAskedFor() != cancelsBefore))
        return ReadEnd::Stopped;
    return done ? ReadEnd::Read : ReadEnd::Failed;
}

void JournalView::fitColumns()
{
    QTreeView* table = recordTable();
    QHeaderView* header = table->header();
    // The text margins of a cell, as the item views leave them on both sides.
    const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 8;
    const int dateWidth = table->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + margins;
    for (int column = 0; column < recordModel()->columnCount(); ++column) {
        // The rows in view only: a month of records is not measured whole.
        const int rows = static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(column);
        int width = std::max({header->sectionSizeHint(column), rows, header->defaultSectionSize()});
        if (column == 0)
            width = std::max(width, dateWidth);
        table->setColumnWidth(column, width);
    }
}
