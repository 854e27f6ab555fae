// The explorer: both branches, the context menu of each kind of row, the
// keys and activation.

#include <QAction>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMenu>
#include <QTest>

#include "app/reports/ReportList.h"
#include "app/views/designer/TreeView.h"
#include "tests/app/shell/support/ShellTest.h"

namespace {

// Builds a connected main window holding two groups, two objects in group A and a report list,
// then checks the explorer's two branches, the context menu for each kind of row, the keys and
// double-click activation. SetUp adds the records and writes the report files before calling
// fillObjectTree and fillReportTree, so both trees are read with that data in place. contextMenu
// queues a handler on the scripted dialogs that records the menu's entries and picks none, emits
// the view's contextMenu signal, then drops the handler. Each test selects a row first, because
// menus, keys and activation act on the current row.
class ExplorerTest : public ShellTest {
protected:
    void SetUp() override
    {
        window = newWindow();
        // Groups and objects are stored through this database, so the window must come up
        // connected.
        ASSERT_TRUE(window->database());
        for (const char* name : {"A", "B"}) {
            CommonData::DeviceGroup group;
            group.Name = name;
            ASSERT_TRUE(window->database()->AddGroup(group));
        }
        // With no Name set, this object's row shows its SN, "1", and its note "first" goes to the
        // second column.
        CommonData::Device unnamed;
        unnamed.SN = 1;
        unnamed.Notes = "first";
        unnamed.Group = "A";
        // A copy keeps group A; only the SN, name and note change, so Truck sits beside the first
        // object.
        CommonData::Device truck = unnamed;
        truck.SN = 2;
        truck.Name = "Truck";
        truck.Notes = "";
        ASSERT_TRUE(window->database()->AddDevice(unnamed));
        ASSERT_TRUE(window->database()->AddDevice(truck));
        // Refilled only once both objects exist, so group A's branch holds them.
        window->fillObjectTree();

        Report named;
        named.Name = "Fuel";
        named.Note = "per day";
        ASSERT_TRUE(named.save("fuel.rep"));
        ASSERT_TRUE(Report().save("unnamed.rep"));
        // x.rep is never written, so it becomes the "file not found" row. unnamed.rep has an empty
        // Name, so its row shows the file name instead.
        ASSERT_TRUE(writeReportList("Report.dat", {"fuel.rep", "x.rep", "unnamed.rep"}));
        window->fillReportTree();
    }

    QModelIndex object(const char* name) { return window->row(window->row(window->objectsRoot(), "A"), name); }

    // The entries of the context menu shown for the current row.
    QStringList contextMenu()
    {
        QStringList shown;
        // The handler returns nullptr, so no entry is triggered. It captures `shown` by reference,
        // which is safe only because the handler is cleared before the function returns.
        dialogs.menus.push_back([&](QMenu& menu) {
            for (QAction* action : menu.actions())
                shown << action->text();
            return nullptr;
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
        // The signal is emitted directly, so the menu is built for whatever row select() made
        // current.
        emit window->explorerView()->contextMenu(&event);
        dialogs.menus.clear();
        return shown;
    }

    std::unique_ptr<TestableMainWindow> window;
};

TEST_F(ExplorerTest, BranchesShowGroupsObjectsAndReports)
{
    const QModelIndex a = window->row(window->objectsRoot(), "A");
    const QModelIndex b = window->row(window->objectsRoot(), "B");
    EXPECT_EQ(window->rows(window->objectsRoot()), QStringList({"A", "B"}));
    EXPECT_EQ(window->rows(a), QStringList({"1", "Truck"}));
    EXPECT_TRUE(window->rows(b).isEmpty());
    // A group is expanded only when it has rows: A is open, the empty B is not.
    EXPECT_TRUE(window->expanded(window->objectsRoot()));
    EXPECT_TRUE(window->expanded(a));
    EXPECT_FALSE(window->expanded(b));
    EXPECT_EQ(object("1").sibling(object("1").row(), 1).data().toString(), "first");
    EXPECT_EQ(window->objectRecords().at(object("Truck")).SN, 2);
    EXPECT_EQ(window->objectRecords().at(object("Truck")).Group, "A") << "the record knows its group";
    EXPECT_EQ(window->groupRecords().at(b).Name, "B");

    EXPECT_EQ(window->rows(window->reportsRoot()), QStringList({"Fuel", "Файл не найден (x.rep)", "unnamed.rep"}));
    const QModelIndex fuel = window->row(window->reportsRoot(), "Fuel");
    EXPECT_EQ(fuel.sibling(fuel.row(), 1).data().toString(), "per day");
    // Only the two readable reports get paths; the unread x.rep is kept apart, keyed by its row.
    EXPECT_EQ(window->reportPaths().size(), 2u);
    ASSERT_EQ(window->missingReportPaths().size(), 1u);
    EXPECT_EQ(window->missingReportPaths().begin()->second, "x.rep");
    EXPECT_TRUE(window->expanded(window->reportsRoot()));
    EXPECT_EQ(window->explorerModel()->headerData(0, Qt::Horizontal).toString(), "Название");
    EXPECT_EQ(window->explorerModel()->headerData(1, Qt::Horizontal).toString(), "Примечание");
}

TEST_F(ExplorerTest, ContextMenuFollowsTheKindOfRow)
{
    const QModelIndex a = window->row(window->objectsRoot(), "A");
    const QModelIndex fuel = window->row(window->reportsRoot(), "Fuel");
    const QModelIndex missing = window->row(window->reportsRoot(), "Файл не найден (x.rep)");
    const QStringList objectMenu = {"Редактировать объект...", "Удалить объект", "Прочитать данные с объекта",
                                    "Очистить объект", "Данные объекта..."};
    const QStringList reportMenu = {"Дизайнер отчётов...", "Удалить отчёт", "Запустить отчёт..."};
    struct Row {
        const char* what;
        QModelIndex index;
        QStringList menu;
    };
    // A note cell gives the menu of its own row for objects and groups, but an empty one for
    // either root. The objects root is top-level row 0 and the reports root is row 1, hence the
    // two sibling() calls.
    const Row table[] = {
        {"object", object("Truck"), objectMenu},
        {"object's note", object("Truck").sibling(object("Truck").row(), 1), objectMenu},
        {"report", fuel, reportMenu},
        {"unreadable report", missing, reportMenu},
        {"reports root", window->reportsRoot(), {"Добавить существующий отчёт...", "Добавить новый отчёт..."}},
        {"reports root's note", window->reportsRoot().sibling(1, 1), {}},
        {"objects root", window->objectsRoot(), {"Добавить объект..."}},
        {"objects root's note", window->objectsRoot().sibling(0, 1), {}},
        {"group", a, {"Изменить группу", "Удалить группу"}},
        {"group's note", a.sibling(a.row(), 1), {"Изменить группу", "Удалить группу"}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.what);
        window->select(row.index);
        EXPECT_EQ(contextMenu(), row.menu);
    }
}

TEST_F(ExplorerTest, KeysActOnTheCurrentRow)
{
    struct Case {
        const char* what;
        QModelIndex index;
        int key;
        QStringList shown;  // titles of the boxes and forms
    };
    const QModelIndex b = window->row(window->objectsRoot(), "B");
    const QModelIndex fuel = window->row(window->reportsRoot(), "Fuel");
    const Case table[] = {
        {"Delete on an object", object("Truck"), Qt::Key_Delete, {"Удаление устройства"}},
        {"- on an object", object("Truck"), Qt::Key_Minus, {"Удаление устройства"}},
        {"Delete on a report", fuel, Qt::Key_Delete, {"Удаление отчёта"}},
        {"- on a group", b, Qt::Key_Minus, {}},
        {"Insert on a group", b, Qt::Key_Insert, {}},
        {"Insert on the root", window->objectsRoot(), Qt::Key_Insert, {}},
        {"another key on an object", object("Truck"), Qt::Key_A, {}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the titles compared are only those raised by this key.
        dialogs.shown.clear();
        window->select(c.index);
        // The key goes to the window itself, which acts on the row made current just before.
        QTest::keyClick(window.get(), Qt::Key(c.key));
        QStringList titles;
        for (const auto& shown : dialogs.shown)
            titles << shown.title;
        EXPECT_EQ(titles, c.shown);
    }
    // Group A keeps both objects after the deletion prompts, so neither prompt was confirmed.
    EXPECT_EQ(window->rows(window->row(window->objectsRoot(), "A")).size(), 2) << "No was the answer";
}

TEST_F(ExplorerTest, ActivationOpensObjectDataOrRunsTheReport)
{
    window->select(object("Truck"));
    // Activating an object opens one sub-window whose title carries the object's SN, 2.
    window->explorerDoubleClicked(object("Truck"));
    ASSERT_EQ(window->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(window->mdiArea()->subWindowList()[0]->windowTitle(), "Данные объекта - 2");

    const QModelIndex fuel = window->row(window->reportsRoot(), "Fuel");
    window->select(fuel);
    window->explorerDoubleClicked(fuel);
    // Running a report first asks, in a modal dialog, which object to run it for.
    ASSERT_EQ(dialogs.kinds(), QStringList{"exec"});
    EXPECT_EQ(dialogs.shown[0].title, "Выберите объект");

    dialogs.shown.clear();
    // Neither root nor a group has an action on activation: no dialog opens and the sub-window
    // count stays at 1.
    for (const QModelIndex& index :
         {window->objectsRoot(), window->row(window->objectsRoot(), "A"), window->reportsRoot()})
        window->explorerDoubleClicked(index);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1);
}

TEST_F(ExplorerTest, DisconnectedShowsOnlyTheReports)
{
    // Triggered while connected, the action disconnects. The object branch and both record maps
    // empty, while the three report rows remain because they come from files.
    window->databaseConnectAction()->trigger();
    EXPECT_TRUE(window->rows(window->objectsRoot()).isEmpty());
    EXPECT_TRUE(window->objectRecords().empty());
    EXPECT_TRUE(window->groupRecords().empty());
    EXPECT_EQ(window->rows(window->reportsRoot()).size(), 3);
}

}  // namespace

int main(int argc, char** argv)
{
    return runShellTests(argc, argv);
}
