// The journal views and the object data view on real local databases filled
// by isql-fb: the tree of kinds, the typed cells, deleting records, and reads
// that fail.

#include <QLabel>
#include <QTest>
#include <QTreeView>

#include "app/views/ObjectDataView.h"
#include "app/views/ViewFactory.h"
#include "app/views/journal/DBJournalView.h"
#include "database/DatabaseTesting.h"
#include "tests/app/views/EditTestSupport.h"
#include "tests/app/views/ViewTestSupport.h"

using namespace ViewTests;

namespace {

// Objects 1001 and 9; integer tags 5 and 6 of 1001 and tag 5 of 9; for 1001
// one GPS (130 km/h, stored as the signed byte -126), one diesel (engine 2) and one system record, and its bookkeeping.
const std::string JournalFill = std::string(
    "insert into Device(SN, Name, CardCode) values(1001, 'Truck-1', 0);\n"
    "insert into Device(SN, Name, CardCode) values(9, '', 0);\n"
    "insert into IntTag values(gen_id(Gen_IntTag_ID, 1), 1001, '2009-03-01 10:00:00', 5, 10);\n"
    "insert into IntTag values(gen_id(Gen_IntTag_ID, 1), 1001, '2009-03-01 10:10:00', 5, 20);\n"
    "insert into IntTag values(gen_id(Gen_IntTag_ID, 1), 1001, '2009-03-01 10:20:00', 5, 30);\n"
    "insert into IntTag values(gen_id(Gen_IntTag_ID, 1), 1001, '2009-03-01 10:05:00', 6, 99);\n"
    "insert into IntTag values(gen_id(Gen_IntTag_ID, 1), 9, '2009-03-02 08:00:00', 5, 7);\n"
    "insert into GPS values(gen_id(Gen_GPS_ID, 1), 1001, '2009-03-01 09:00:00', -126, 200, 55.5, 37.25);\n"
    "insert into Diesel values(gen_id(Gen_Diesel_ID, 1), 1001, '2009-03-01 09:30:00', 2, 1, 120, 300, 90061,"
    " -5, 3, 80, 20, 1, 2, 3, 4, 5, -6);\n"
    "insert into Sys values(gen_id(Gen_Sys_ID, 1), 1001, '2009-03-01 08:00:00', 0, 1, 2, 1.5);\n"
    "insert into JournalParam values(1001, 17, 3, 42);\n");

// A second engine's record, for deleting one engine's records only.
const std::string SecondEngine =
    "insert into Diesel values(gen_id(Gen_Diesel_ID, 1), 1001, '2009-03-01 09:40:00', 3, 0, 0, 0, 60,"
    " 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);\n";

// Reaches the record model through ExposedJournal's accessor for journals that only come as
// JournalView pointers, such as the object data view's; the cast is static, so nothing is checked
// at run time.
JournalRecordModel* recordsOf(JournalView* journal)
{
    return static_cast<ExposedJournal*>(journal)->recordModel();
}

// The node of the type tree whose text is `text`, searched depth first.
QModelIndex node(const JournalView& journal, const QString& text, const QModelIndex& parent = QModelIndex())
{
    // Each row's own text is checked before its children, so the first match in pre-order wins,
    // and a folder is found before anything under it; an invalid index comes back when no node has
    // the text.
    const QAbstractItemModel* model = journal.typeTree()->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString() == text)
            return index;
        // Recursion reaches nested nodes: "Дизель 2" is found one level under "Данные дизеля".
        const QModelIndex inside = node(journal, text, index);
        if (inside.isValid())
            return inside;
    }
    return QModelIndex();
}

// A mouse click on the node: it becomes current and the tree emits clicked.
void click(JournalView& journal, const QString& text)
{
    const QModelIndex index = node(journal, text);
    // A failing QVERIFY here returns only from this helper, but the test is already marked failed.
    QVERIFY2(index.isValid(), qPrintable(text));
    QTreeView* tree = journal.typeTree();
    // The click lands on the middle of the node's rectangle, so the window must already be shown
    // and exposed, as showObject ensures.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(index).center());
    // Confirms the click reached the intended node rather than a neighbouring row.
    QCOMPARE(tree->currentIndex(), index);
}

QStringList topNodes(const JournalView& journal)
{
    // Texts of the root rows' first column, in the order the model holds them.
    QStringList texts;
    const QAbstractItemModel* model = journal.typeTree()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

QStringList childNodes(const JournalView& journal, const QString& parent)
{
    // Only the direct children of the first node with that text are listed, not deeper levels.
    QStringList texts;
    const QModelIndex index = node(journal, parent);
    for (int row = 0; row < journal.typeTree()->model()->rowCount(index); ++row)
        texts << index.model()->index(row, 0, index).data().toString();
    return texts;
}

// Counts by isql-fb, one for each query, all in one run of it (each run
// starts an engine of its own: seconds on a busy machine); the database lets
// go of its file meanwhile. -1 for a count that is missing.
QList<int> countRows(Vaultra::IDatabase* db, const std::string& path, const QStringList& queries)
{
    // The database lets go of its file so that isql-fb can open it, and connects again afterwards
    // with the same path.
    db->Disconnect();
    const QString output = isqlOutput(path, queries.join(QLatin1Char('\n')).toStdString());
    db->Connect("", path.c_str(), "SYSDBA", "masterkey", false);
    // Each count comes under its column's rule of equals signs.
    QList<int> counts;
    // Whitespace is collapsed to single spaces, so an output like "COUNT ===== 4 COUNT ===== 2"
    // splits into words and yields the counts 4 and 2 in query order.
    const QStringList words = output.simplified().split(QLatin1Char(' '));
    // The bound i + 1 < size keeps a rule that ends the output from reading past the last word.
    for (int i = 0; i + 1 < words.size(); ++i) {
        if (words[i].startsWith(QLatin1String("===")))
            counts << words[i + 1].toInt();
    }
    // Padding keeps the list as long as the queries, so a comparison names which count is missing
    // instead of shifting the rest.
    while (counts.size() < queries.size())
        counts << -1;
    return counts;
}

// Shown, so that nodes can be clicked, and built for object 1001.
void showObject(ExposedJournal& journal, Vaultra::IDatabase* db)
{
    journal.resize(900, 400);
    journal.show();
    // Waiting for exposure makes the tree lay out its rows, so visualRect gives real positions for
    // clicks.
    QVERIFY(QTest::qWaitForWindowExposed(&journal));
    // The database is set before the object id, and updateView then rebuilds the tree for object
    // 1001.
    journal.setDatabase(db);
    journal.setObjectId(1001);
    journal.updateView();
}

// What a journal shows after a read failed: the failure, and nothing read as
// if it were the object's records; after a rebuild also no kinds and no read
// position.
void checkFailed(ExposedJournal& journal, const QString& failure, bool rebuilt)
{
    // The failure text must be what the journal shows, and the table must be empty with no
    // columns, so a failed read cannot pass for an object without records.
    QCOMPARE(shownFailure(journal), failure);
    QCOMPARE(journal.recordModel()->rowCount(), 0);
    QCOMPARE(journal.recordModel()->columnCount(), 0);
    // The count label is empty rather than "0", which tells a failure apart from an empty result.
    QCOMPARE(journal.recordCountLabel()->text(), QString());
    // A failed fill keeps the tree and the read position; only a failed rebuild must also clear
    // them.
    if (!rebuilt)
        return;
    QCOMPARE(journal.typeTree()->model()->rowCount(), 0);
    for (QLabel* position : {journal.framePtrLabel(), journal.sessionLabel(), journal.rotationLabel()})
        QCOMPARE(position->text(), QString());
}

}  // namespace

// Journal views over one shared filled database that no test changes: which kinds the tree lists,
// what a node selects, the typed cells, and the time range.
class JournalViewsTest : public QObject {
    Q_OBJECT

private slots:
    // One database for all the cases of this class, built and filled once.
    void initTestCase() { database_ = std::make_unique<TelemetryDatabase>("journal", JournalFill); }
    void cleanupTestCase() { database_.reset(); }

    void treeListsTheKindsTheObjectHasAndTheBookkeeping()
    {
        ExposedJournal journal;
        journal.setDatabase(database_->get());
        journal.setObjectId(1001);
        journal.updateView();
        // The object has no real tags, so under "Теги" only the integer tags' node appears, and
        // object 9's records add nothing to 1001's tree.
        QCOMPARE(topNodes(journal), QStringList({QStringLiteral("Данные дизеля"), QStringLiteral("Данные GPS"),
                                                 QStringLiteral("Теги"), QStringLiteral("Системные данные")}));
        QCOMPARE(childNodes(journal, QStringLiteral("Данные дизеля")), QStringList{QStringLiteral("Дизель 2")});
        QCOMPARE(childNodes(journal, QStringLiteral("Теги")), QStringList{QStringLiteral("Целые тэги")});
        // The read position comes from 1001's JournalParam row (17, 3, 42), each value in its own
        // label.
        QCOMPARE(journal.framePtrLabel()->text(), QStringLiteral("17"));
        QCOMPARE(journal.rotationLabel()->text(), QStringLiteral("3"));
        QCOMPARE(journal.sessionLabel()->text(), QStringLiteral("42"));
        // No node is current after a rebuild: no columns until one is chosen.
        QCOMPARE(journal.recordModel()->columnCount(), 0);
        // The count label reads "0" here, while after a failed read it is empty.
        QCOMPARE(journal.recordCountLabel()->text(), QStringLiteral("0"));
    }

    void withoutDatabaseNothingIsReadAndTheLabelsReadZero()
    {
        ExposedJournal journal;
        journal.setObjectId(1001);
        journal.updateView();
        // With no database the tree stays empty, but the labels still read "0" rather than being
        // left blank.
        QCOMPARE(journal.typeTree()->model()->rowCount(), 0);
        QCOMPARE(journal.framePtrLabel()->text(), QStringLiteral("0"));
        QCOMPARE(journal.recordCountLabel()->text(), QStringLiteral("0"));
    }

    void selectedKindAndEngine_data()
    {
        QTest::addColumn<QString>("nodeText");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("engine");
        // Expected kind and engine for each node; a folder with no kind of its own gives -1, and
        // the diesel folder gives engine 0 while an engine node gives its number.
        QTest::newRow("diesel folder") << QStringLiteral("Данные дизеля") << 1 << 0;
        QTest::newRow("engine 2") << QStringLiteral("Дизель 2") << 1 << 2;
        QTest::newRow("GPS") << QStringLiteral("Данные GPS") << 0 << -1;
        QTest::newRow("tags folder") << QStringLiteral("Теги") << -1 << -1;
        QTest::newRow("integer tags") << QStringLiteral("Целые тэги") << 5 << -1;
        QTest::newRow("system") << QStringLiteral("Системные данные") << 2 << -1;
    }

    void selectedKindAndEngine()
    {
        QFETCH(QString, nodeText);
        QFETCH(int, kind);
        QFETCH(int, engine);
        ExposedJournal journal;
        journal.setDatabase(database_->get());
        journal.setObjectId(1001);
        journal.updateView();
        // Right after a rebuild no node is current, so no kind is selected.
        QCOMPARE(journal.selectedDataType(), -1);
        // Setting the current index without a click is enough to change the selection.
        journal.typeTree()->setCurrentIndex(node(journal, nodeText));
        QCOMPARE(journal.selectedDataType(), kind);
        QCOMPARE(journal.selectedDieselNumber(), engine);
    }

    void clickedNodesShowTypedRecords()
    {
        ExposedJournal journal;
        showObject(journal);
        JournalRecordModel* records = journal.recordModel();

        click(journal, QStringLiteral("Дизель 2"));
        // Engine 2's single record fills 15 typed columns, and the count label follows the row
        // count.
        QCOMPARE(records->columnCount(), 15);
        QCOMPARE(records->rowCount(), 1);
        QCOMPARE(records->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Время работы"));
        // The stored 90061 seconds is 25 hours, 1 minute and 1 second (90000 + 60 + 1), shown
        // without wrapping into days.
        QCOMPARE(records->index(0, 4).data().toString(), QStringLiteral("25:01:01"));
        QCOMPARE(records->index(0, 0).data().toDateTime(), QDateTime(QDate(2009, 3, 1), QTime(9, 30)));
        // The last column holds the last value of the Diesel insert, -6.
        QCOMPARE(records->index(0, 14).data().toInt(), -6);
        QCOMPARE(journal.recordCountLabel()->text(), QStringLiteral("1"));

        click(journal, QStringLiteral("Данные дизеля"));
        // A folder node clears the columns instead of keeping the previous kind's.
        QCOMPARE(records->columnCount(), 0);

        click(journal, QStringLiteral("Данные GPS"));
        QCOMPARE(records->columnCount(), 5);
        // The stored -126 read as an unsigned byte gives 130 (-126 + 256).
        QCOMPARE(records->index(0, 3).data().toInt(), 130);  // as the logger's signed byte stored it
        // The stored 200 read as a signed byte gives -56 (200 - 256), so these two columns
        // interpret their bytes differently.
        QCOMPARE(records->index(0, 4).data().toInt(), -56);
        QCOMPARE(records->index(0, 2).data().toDouble(), 37.25);

        click(journal, QStringLiteral("Системные данные"));
        QCOMPARE(records->index(0, 1).data().toString(), QStringLiteral("Включение устройства"));
        QCOMPARE(records->index(0, 4).data().toDouble(), 1.5);

        click(journal, QStringLiteral("Целые тэги"));
        // All four integer tags of 1001, ordered by time: row 1 is tag 6's record at 10:05 (value
        // 99), between tag 5's records at 10:00 and 10:10.
        QCOMPARE(records->rowCount(), 4);
        QCOMPARE(records->index(1, 1).data().toInt(), 6);
        QCOMPARE(records->index(1, 2).data().toInt(), 99);
        QCOMPARE(journal.recordCountLabel()->text(), QStringLiteral("4"));
        // A record time to the second fits its column, as every header does.
        const QFontMetrics metrics = journal.recordTable()->fontMetrics();
        // Column 0 must fit a full date and time to the second, not only its header.
        QVERIFY(journal.recordTable()->columnWidth(0) >
                metrics.horizontalAdvance(QStringLiteral("01.03.2009 10:00:00")));
        click(journal, QStringLiteral("Дизель 2"));
        // Every header of the widest kind must fit its column too.
        for (int column = 0; column < records->columnCount(); ++column)
            QVERIFY2(journal.recordTable()->columnWidth(column) >
                         metrics.horizontalAdvance(records->headerData(column, Qt::Horizontal).toString()),
                     qPrintable(records->headerData(column, Qt::Horizontal).toString()));
        // Back to a node with rows, so the folder's click below has rows to clear.
        click(journal, QStringLiteral("Целые тэги"));

        click(journal, QStringLiteral("Теги"));
        QCOMPARE(records->columnCount(), 0);
        // The tags folder leaves neither columns nor rows behind.
        QCOMPARE(records->rowCount(), 0);
    }

    void clickAfterRebuildOnTheRowClickedLastFillsTheTable()
    {
        ExposedJournal journal;
        showObject(journal);
        click(journal, QStringLiteral("Данные GPS"));
        QCOMPARE(journal.recordModel()->rowCount(), 1);
        // The rebuild empties the table and clears the current node.
        journal.updateView();
        QCOMPARE(journal.recordModel()->rowCount(), 0);
        // A click on the same row as before must still fill the table, although that row was
        // clicked last.
        click(journal, QStringLiteral("Данные GPS"));
        QCOMPARE(journal.recordModel()->rowCount(), 1);
    }

    void rangeLimitsTheRecords()
    {
        ExposedJournal journal;
        journal.setDatabase(database_->get());
        journal.setObjectId(1001);
        // The range 10:05 to 10:15 keeps 1001's integer tags at 10:05 and 10:10, so the begin
        // bound counts as inside; the tags at 10:00 and 10:20 fall outside.
        journal.setBegin(CommonData::MakeDateTime(2009, 3, 1, 10, 5, 0));
        journal.setEnd(CommonData::MakeDateTime(2009, 3, 1, 10, 15, 0));
        journal.setUseRange(true);
        journal.updateView();
        // The range does not prune the tree: all four kinds still appear.
        QCOMPARE(topNodes(journal).size(), 4);
        journal.typeTree()->setCurrentIndex(node(journal, QStringLiteral("Целые тэги")));
        // Setting the current index is not a click, so the fill is started explicitly.
        journal.fillTable();
        QCOMPARE(journal.recordModel()->rowCount(), 2);
    }

private:
    // The global qualifier reaches the free function that this member's name hides.
    void showObject(ExposedJournal& journal) { ::showObject(journal, database_->get()); }

    std::unique_ptr<TelemetryDatabase> database_;
};

// Journals whose reads fail, for real: tables that cannot be read, and a
// client call of the database failed. The view and a message box name the
// database; nothing read before the failure shows, and no kind is left out,
// as if the object had no records of it.
class JournalReadFailureTest : public QObject {
    Q_OBJECT

private slots:
    // A database of its own, because these cases make its client calls fail.
    void initTestCase() { database_ = std::make_unique<TelemetryDatabase>("failing", JournalFill); }
    void cleanupTestCase() { database_.reset(); }

    // The first read that fails ends the rebuild, whichever it is; a kind the
    // object has none of fails it as well.
    void rebuildOverAnUnreadableTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("engines") << QStringLiteral("Diesel");
        QTest::newRow("system events") << QStringLiteral("Sys");
        QTest::newRow("real tags, which the object has none of") << QStringLiteral("FloatTag");
        QTest::newRow("read position") << QStringLiteral("JournalParam");
    }

    void rebuildOverAnUnreadableTable()
    {
        QFETCH(QString, table);
        const std::string name = table.toStdString();
        // Committed first: a table the filling used cannot go in its transaction.
        TelemetryDatabase broken("without-" + name, JournalFill + "commit;\n" + unreadable({name.c_str()}));
        AnsweringDialogs dialogs;
        ExposedJournal journal;
        journal.setDatabase(broken.get());
        journal.setObjectId(1001);
        journal.updateView();
        const QString failure = failureText(broken);
        // Exactly one message box, showing the same text as the view.
        QCOMPARE(dialogs.criticals, QStringList{failure});
        checkFailed(journal, failure, true);

        // The filter refills nothing: an empty tree with a count of 0 would
        // pass for an object without records.
        journal.fillTable();
        QCOMPARE(dialogs.criticals.size(), 1);
        checkFailed(journal, failure, true);

        // Switching back to the readable database must clear the failure and restore the tree, the
        // read position and the "0" count.
        journal.setDatabase(database_->get());
        journal.updateView();
        QCOMPARE(dialogs.criticals.size(), 1);
        QCOMPARE(topNodes(journal).size(), 4);
        QCOMPARE(journal.framePtrLabel()->text(), QStringLiteral("17"));
        QCOMPARE(journal.recordCountLabel()->text(), QStringLiteral("0"));
        QCOMPARE(shownFailure(journal), QString());
    }

    // The tree and the read position stay; a click on the same node reads
    // again.
    void fillThatFails_data()
    {
        QTest::addColumn<QString>("nodeText");
        QTest::newRow("GPS") << QStringLiteral("Данные GPS");
        QTest::newRow("engine 2") << QStringLiteral("Дизель 2");
        QTest::newRow("system events") << QStringLiteral("Системные данные");
        QTest::newRow("integer tags") << QStringLiteral("Целые тэги");
    }

    void fillThatFails()
    {
        QFETCH(QString, nodeText);
        AnsweringDialogs dialogs;
        ExposedJournal journal;
        showObject(journal, database_->get());
        // Call 1 is the first client call the click's fill makes; ClientCallFailed confirms the
        // fill got that far.
        QVERIFY(Vaultra::Testing::FailClientCall(database_->get(), 1));
        click(journal, nodeText);
        QVERIFY(Vaultra::Testing::ClientCallFailed(database_->get()));
        const QString failure = failureText(*database_);
        QCOMPARE(dialogs.criticals, QStringList{failure});
        checkFailed(journal, failure, false);
        // A failed fill keeps the four kinds and the read position from the earlier rebuild.
        QCOMPARE(topNodes(journal).size(), 4);
        QCOMPARE(journal.framePtrLabel()->text(), QStringLiteral("17"));

        // Failing one call only affects that call, so the second click reads normally with no new
        // message box.
        click(journal, nodeText);
        QCOMPARE(dialogs.criticals.size(), 1);
        QVERIFY(journal.recordModel()->rowCount() > 0);
        QCOMPARE(journal.recordCountLabel()->text(), QString::number(journal.recordModel()->rowCount()));
        QCOMPARE(shownFailure(journal), QString());
    }

    // Each client call of a fill failed in turn: the table is whole, or
    // empty with the failure told, never part of the records.
    void fillFailingAtEachCall()
    {
        ExposedJournal journal;
        showObject(journal, database_->get());
        click(journal, QStringLiteral("Целые тэги"));
        QCOMPARE(journal.recordModel()->rowCount(), 4);
        const QString failure = failureText(*database_);
        int told = 0;
        // Call n fails in round n; the loop stops at the first n the fill never reaches. For
        // example, a fill making three calls fails at 1, 2 and 3, then at round 4 it runs whole
        // and ends the loop.
        for (long call = 1;; ++call) {
            QVERIFY2(call < 100, "the fill never ends its client calls");
            AnsweringDialogs dialogs;
            QVERIFY(Vaultra::Testing::FailClientCall(database_->get(), call));
            journal.fillTable();
            // Read before the reset below, since that reset would clear it.
            const bool reached = Vaultra::Testing::ClientCallFailed(database_->get());
            // Reset at once, so no armed failure is left over for the checks or for the next
            // round.
            Vaultra::Testing::FailClientCall(database_->get(), 0);
            // A reached failure that the fill still got past must leave the four records whole; a
            // failure that was reported must leave nothing partly shown.
            if (dialogs.criticals.isEmpty()) {
                QCOMPARE(journal.recordModel()->rowCount(), 4);
                QCOMPARE(journal.recordCountLabel()->text(), QStringLiteral("4"));
                QCOMPARE(shownFailure(journal), QString());
            } else {
                QCOMPARE(dialogs.criticals, QStringList{failure});
                checkFailed(journal, failure, false);
                ++told;
            }
            // A failed check inside checkFailed returns only from that helper, so the test stops
            // here instead of looping on.
            if (QTest::currentTestFailed())
                return;
            if (!reached)
                break;
        }
        // At least one failed call must have been reported to the user.
        QVERIFY(told > 0);
    }

private:
    std::unique_ptr<TelemetryDatabase> database_;
};

// Deleting records through the object data view, each case on a copy of one
// filled database.
class ObjectDataDeletionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Filled once, with a second engine added; the counts check that 1001 starts with four
        // integer tags and two Diesel records.
        filled_ = std::make_unique<TelemetryDatabase>("deletion", JournalFill + SecondEngine);
        QCOMPARE(countRows(filled_->get(), filled_->path(),
                           {"select count(*) from IntTag where Device=1001;",
                            "select count(*) from Diesel where Device=1001;"}),
                 QList<int>({4, 2}));
    }

    void cleanupTestCase() { filled_.reset(); }

    void init()
    {
        // The counter gives each case's copy its own name, and each copy starts from the filled
        // state, so one case's deletions never reach another.
        static int made = 0;
        database_ = std::make_unique<TelemetryDatabase>("deletion" + std::to_string(++made), *filled_);
        // Made without a parent and owned by view_, which deletes it in cleanup before its
        // database goes.
        view_.reset(createObjectDataView(nullptr));
        view_->resize(1000, 500);
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
        view_->setDatabase(database_->get());
        view_->setObjectId(1001);
        view_->updateView();
    }

    void cleanup()
    {
        view_.reset();
        database_.reset();
    }

    void yesDeletesTheKindWithinTheRange()
    {
        view_->setBegin(CommonData::MakeDateTime(2009, 3, 1, 10, 5, 0));
        view_->setEnd(CommonData::MakeDateTime(2009, 3, 1, 10, 15, 0));
        // Setting the bounds alone leaves the range in use here, without setUseRange.
        QVERIFY(view_->useRange());
        click(*view_->journal(), QStringLiteral("Целые тэги"));
        QCOMPARE(recordsOf(view_->journal())->rowCount(), 2);
        AnsweringEditDialogs dialogs;
        dialogs.answers << QMessageBox::Yes;
        // Answered Yes, the deletion removes 1001's two tags inside 10:05 to 10:15 and leaves both
        // its other tags and object 9's tag.
        view_->on_clear();
        QCOMPARE(dialogs.questions, QStringList{QStringLiteral("Удаление записей: Удалить все записи?")});
        QCOMPARE(
            count({"select count(*) from IntTag where Device=1001;", "select count(*) from IntTag where Device=9;"}),
            QList<int>({2, 1}));
    }

    void otherAnswersDeleteNothingAndStillRebuild_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << int(QMessageBox::No);
        QTest::newRow("Cancel") << int(QMessageBox::Cancel);
    }

    void otherAnswersDeleteNothingAndStillRebuild()
    {
        QFETCH(int, answer);
        click(*view_->journal(), QStringLiteral("Целые тэги"));
        AnsweringEditDialogs dialogs;
        dialogs.answers << QMessageBox::StandardButton(answer);
        view_->setUseRange(false);
        view_->on_clear();
        QCOMPARE(dialogs.questions.size(), 1);
        // The view is rebuilt even when nothing is deleted, so no node is current afterwards.
        QCOMPARE(view_->journal()->selectedDataType(), -1);
        QCOMPARE(count({"select count(*) from IntTag where Device=1001;"}), QList<int>({4}));
    }

    void foldersAskNothingAndDeleteNothing_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("diesel") << QStringLiteral("Данные дизеля");
        QTest::newRow("tags") << QStringLiteral("Теги");
    }

    void foldersAskNothingAndDeleteNothing()
    {
        QFETCH(QString, folder);
        view_->setUseRange(false);
        click(*view_->journal(), folder);
        AnsweringEditDialogs dialogs;
        dialogs.answers << QMessageBox::Yes;
        view_->on_clear();
        // A folder node asks nothing, and the counts show that nothing was deleted.
        QVERIFY(dialogs.questions.isEmpty());
        QCOMPARE(
            count({"select count(*) from Diesel where Device=1001;", "select count(*) from IntTag where Device=1001;"}),
            QList<int>({2, 4}));
    }

    void engineNodeWithoutRangeDeletesOnlyItsEngine()
    {
        view_->setUseRange(false);
        click(*view_->journal(), QStringLiteral("Дизель 2"));
        AnsweringEditDialogs dialogs;
        dialogs.answers << QMessageBox::Yes;
        view_->on_clear();
        // Without a range the engine node deletes every record of engine 2 and leaves engine 3's.
        QCOMPARE(count({"select count(*) from Diesel where Number=2;", "select count(*) from Diesel where Number=3;"}),
                 QList<int>({0, 1}));
        // After the rebuild only engine 3's node is left under the diesel folder.
        QCOMPARE(childNodes(*view_->journal(), QStringLiteral("Данные дизеля")), QStringList{QStringLiteral("Дизель 3")});
    }

private:
    // Counts on this case's copy, which the view gives up while isql-fb reads.
    QList<int> count(const QStringList& queries) { return countRows(database_->get(), database_->path(), queries); }

    std::unique_ptr<TelemetryDatabase> filled_;
    std::unique_ptr<TelemetryDatabase> database_;
    std::unique_ptr<ObjectDataView> view_;
};

int main(int argc, char** argv)
{
    JournalViewsTest journals;
    JournalReadFailureTest failures;
    ObjectDataDeletionTest deletion;
    // The three classes run one after another; a bitwise or, unlike a logical one, runs every
    // class even after a failure, and the process exits nonzero if any fails.
    int failed = ViewTests::runTests(journals, argc, argv);
    failed |= ViewTests::runTests(failures, argc, argv);
    return failed | ViewTests::runTests(deletion, argc, argv);
}

#include "JournalViewsTest.moc"
