// Reports: the report list, report windows for an object or a group, and the
// designer windows.

#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <fstream>

#include "app/core/SettingsKeys.h"
#include "app/reports/ReportList.h"
#include "app/shell/forms/EditValueForm.h"
#include "app/views/ChildWindow.h"
#include "app/views/ReportView.h"
#include "tests/app/shell/support/OutOfSight.h"
#include "tests/app/shell/support/ShellTest.h"
#include "tests/support/WithoutAccessOverride.h"

namespace {

// Reads Report.dat from the working directory back into a vector of paths, so tests check what the
// window wrote to disk and not only what its tree shows.
std::vector<std::string> listed()
{
    std::vector<std::string> paths;
    readReportList("Report.dat", paths);
    return paths;
}

// Each test starts with a fresh window whose database holds group North with devices 7 and 8, and
// `dialogs` from ShellTest answers the window's boxes and records them in `shown`.
class ReportsTest : public ShellTest {
protected:
    // An ASSERT failing here ends the test before its body runs. Devices are added as 7 and then
    // 8, which is the order the object chooser is expected to offer them in.
    void SetUp() override
    {
        window = newWindow();
        ASSERT_TRUE(window->database());
        CommonData::DeviceGroup group;
        group.Name = "North";
        ASSERT_TRUE(window->database()->AddGroup(group));
        for (int serial : {7, 8}) {
            CommonData::Device device;
            device.SN = serial;
            device.Group = "North";
            ASSERT_TRUE(window->database()->AddDevice(device));
        }
    }

    // The tree is rebuilt from the file written just before, so rows follow exactly the given
    // paths in that order.
    void list(const std::vector<std::string>& paths)
    {
        ASSERT_TRUE(writeReportList("Report.dat", paths));
        window->fillReportTree();
    }

    // Only Name and Type are set. Tests pass type values such as 9 or 0 to make files that the
    // window lists as an unknown report type.
    static void save(const char* path, const char* name, int type)
    {
        Report report;
        report.Name = name;
        report.Type = type;
        ASSERT_TRUE(report.save(path));
    }

    // Chooses the entry at `position` in the next chooser.
    void choose(int position, int result = QDialog::Accepted)
    {
        // The queued answer runs on the next form the window opens. It appends every item of that
        // form's combo box to `offered`, so a second chooser in one test adds to the same list,
        // and then selects `position`; -1 leaves nothing selected.
        dialogs.forms.push_back([this, position, result](QDialog& form) {
            auto* box = form.findChild<QComboBox*>();
            for (int i = 0; i < box->count(); ++i)
                offered << box->itemText(i);
            box->setCurrentIndex(position);
            return result;
        });
    }

    // The row is found by its shown text: a loadable report's Name, or for an unusable file its
    // reason followed by the path.
    void run(const QString& row)
    {
        window->select(window->row(window->reportsRoot(), row));
        window->executeReport();
    }

    // Gives null when the window's map holds a null entry for the path or when its widget is not a
    // ReportView.
    ReportView* viewOf(const std::string& path)
    {
        ChildWindow* child = window->reportWindows().at(path);
        return child ? qobject_cast<ReportView*>(child->widget()) : nullptr;
    }

    std::unique_ptr<TestableMainWindow> window;
    QStringList offered;
};

// choose(1) picks the second item, "7" then "8", so the view is bound to object 8.
TEST_F(ReportsTest, ObjectReportOpensOnceAndKeepsItsFirstObject)
{
    save("table.rep", "Table", TableReport);
    list({"table.rep"});
    choose(1);
    run("Table");
    ASSERT_NE(viewOf("table.rep"), nullptr);
    EXPECT_EQ(offered, QStringList({"7", "8"}));
    EXPECT_EQ(dialogs.shown[0].title, "Выберите объект");
    EXPECT_EQ(viewOf("table.rep")->objectId(), 8);
    // An object report carries only the serial number and no name.
    EXPECT_EQ(viewOf("table.rep")->objectName(), "");
    EXPECT_EQ(window->reportWindows().at("table.rep")->windowTitle(), "Отчёт - Table");

    // Index 0 ("7") is queued, yet the already open window keeps object 8, and no second
    // sub-window appears.
    choose(0);
    run("Table");
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(viewOf("table.rep")->objectId(), 8);

    // Closing alone is not enough: the map entry is gone only once deleteClosedWindows has run.
    window->reportWindows().at("table.rep")->close();
    deleteClosedWindows();
    EXPECT_TRUE(window->reportWindows().empty());
}

TEST_F(ReportsTest, ReportWindowsKeepTheirControlsInReachAndTheExplorerModest)
{
    // A long name widens the explorer's column.
    CommonData::Device device;
    device.SN = 7;
    device.Name = "KamAZ-65115 dump truck no. 1 of the northern section, second shift";
    device.Group = "North";
    ASSERT_TRUE(window->database()->EditDevice(device));
    // A first start again: no layout saved.
    window = nullptr;
    QSettings(Settings::Organization, Settings::Application).clear();
    window = newWindow();
    // Each report's Name is its path, so the tree row that run() selects has the path as its text.
    const struct {
        const char* path;
        int type;
    } reports[] = {
        {"table.rep", TableReport}, {"group.rep", GroupReport}, {"graph.rep", GraphReport}, {"map.rep", MapReport}};
    std::vector<std::string> paths;
    for (const auto& r : reports) {
        save(r.path, r.path, r.type);
        paths.push_back(r.path);
    }
    list(paths);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The explorer dock may take at most 30% of the window width plus 10 px of slack; a 1024 px
    // window allows 1024*3/10 + 10 = 317 px.
    EXPECT_LE(window->explorerDock()->width(), window->width() * 3 / 10 + 10)
        << window->explorerDock()->width() << " of " << window->width();
    // As the window opens on a 1024 x 768 screen, and maximized there.
    for (QSize size : {QSize(682, 512), QSize(1024, 740)}) {
        window->resize(size);
        for (const auto& r : reports) {
            // Index 0 is a valid answer for every type; for the group report it is the entry for
            // all groups.
            choose(0);
            run(QString::fromUtf8(r.path));
            ReportView* view = viewOf(r.path);
            ASSERT_NE(view, nullptr) << r.path;
            // Pending layout events are handled first, so the controls are measured at their final
            // geometry.
            QApplication::processEvents();
            // outOfSight gives one description for each control that cannot be fully seen inside
            // the MDI area; an empty list means every control is in reach.
            QStringList out = outOfSight(*window->mdiArea(), *view);
            EXPECT_TRUE(out.isEmpty()) << r.path << " at " << size.width() << "x" << size.height() << ": "
                                       << out.join("; ").toStdString();
            window->reportWindows().at(r.path)->close();
            deleteClosedWindows();

            // The designer opens for the row that run() left selected, and designerWindows is
            // keyed by that row's path.
            window->showReportDesigner();
            ChildWindow* designer = window->designerWindows().at(r.path);
            ASSERT_NE(designer, nullptr) << r.path;
            QApplication::processEvents();
            out = outOfSight(*window->mdiArea(), *designer->widget());
            EXPECT_TRUE(out.isEmpty()) << "designer of " << r.path << " at " << size.width() << "x" << size.height()
                                       << ": " << out.join("; ").toStdString();
            designer->close();
            deleteClosedWindows();
        }
    }
}

TEST_F(ReportsTest, GroupReportOffersAllGroupsFirst)
{
    save("group.rep", "Group", GroupReport);
    list({"group.rep"});
    choose(0);
    run("Group");
    EXPECT_EQ(offered, QStringList({"Все группы", "North"}));
    EXPECT_EQ(dialogs.shown[0].title, "Выберите группу");
    ASSERT_NE(viewOf("group.rep"), nullptr);
    // The first entry, for all groups, gives the view object id -1.
    EXPECT_EQ(viewOf("group.rep")->objectId(), -1);
    // The view's name is compared as raw bytes, not through a QString.
    EXPECT_EQ(viewOf("group.rep")->objectName(), std::string("\xc2\xf1\xe5 \xe3\xf0\xf3\xef\xef\xfb"));
}

TEST_F(ReportsTest, ChoosersAndOddReports)
{
    save("table.rep", "Table", TableReport);
    // gone.rep has no file on disk, so it has its own row and shows no Table row twice.
    list({"table.rep", "gone.rep"});

    // Cancelling the chooser ends the run before any window opens.
    choose(0, QDialog::Rejected);
    run("Table");
    EXPECT_TRUE(window->reportWindows().empty()) << "a cancelled chooser opens nothing";

    // Files that cannot be used are listed for what keeps them from use,
    // and opening one, or its designer, says so. Only a path that leads
    // nowhere is missing: one that cannot be followed is unreadable.
    std::ofstream("damaged.rep") << "not a report";
    ASSERT_TRUE(QDir().mkdir("folder.rep"));
    save("unknown.rep", "Odd", 9);
    save("untyped.rep", "Untyped", 0);
    ASSERT_TRUE(QDir().mkdir("locked"));
    save("locked/inside.rep", "Inside", TableReport);
    // With no rights on the folder, the file inside can be neither read nor reached.
    ASSERT_EQ(chmod("locked", 0), 0);
    // A link that names itself cannot be resolved, so opening it fails although the path exists.
    ASSERT_EQ(symlink("loop.rep", "loop.rep"), 0);
    // As an operator meets the locked folder, also where the tests run as root.
    TestSupport::WithoutAccessOverride operatorsRights;
    list({"gone.rep", "damaged.rep", "folder.rep", "unknown.rep", "untyped.rep", "locked/inside.rep", "loop.rep"});
    const struct {
        const char* row;
        const char* text;
    } unusable[] = {
        {"Файл не найден (gone.rep)", "Невозможно открыть файл отчёта gone.rep: файл не найден."},
        {"Файл повреждён (damaged.rep)", "Невозможно открыть файл отчёта damaged.rep: файл повреждён."},
        {"Файл не читается (folder.rep)", "Невозможно открыть файл отчёта folder.rep: файл не читается."},
        {"Файл повреждён: неизвестный тип отчёта (unknown.rep)",
         "Невозможно открыть файл отчёта unknown.rep: файл повреждён: неизвестный тип отчёта."},
        {"Файл повреждён: неизвестный тип отчёта (untyped.rep)",
         "Невозможно открыть файл отчёта untyped.rep: файл повреждён: неизвестный тип отчёта."},
        {"Файл не читается (locked/inside.rep)", "Невозможно открыть файл отчёта locked/inside.rep: файл не читается."},
        {"Файл не читается (loop.rep)", "Невозможно открыть файл отчёта loop.rep: файл не читается."},
    };
    QStringList rows;
    for (const auto& file : unusable)
        rows << QString::fromUtf8(file.row);
    // Rows keep the list order, and each names the reason before the path in parentheses.
    EXPECT_EQ(window->rows(window->reportsRoot()), rows);
    for (const auto& file : unusable) {
        // Cleared for each file, so kinds() holds only the two boxes for this file.
        dialogs.shown.clear();
        run(QString::fromUtf8(file.row));
        window->showReportDesigner();
        // Running the report and opening its designer each show one critical box, both with the
        // same text.
        ASSERT_EQ(dialogs.kinds(), QStringList({"critical", "critical"})) << file.row;
        EXPECT_EQ(dialogs.shown[0].text, QString::fromUtf8(file.text));
        EXPECT_EQ(dialogs.shown[1].text, QString::fromUtf8(file.text));
    }
    EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty());
    // Gives the folder its rights back after the test.
    chmod("locked", 0700);
}

TEST_F(ReportsTest, NoObjectsStillOpensForSerialZero)
{
    window->database()->RemoveDevice(7);
    window->database()->RemoveDevice(8);
    save("table.rep", "Table", TableReport);
    list({"table.rep"});
    // With no devices the chooser is empty, and -1 selects nothing, yet the report still opens,
    // bound to serial 0.
    choose(-1);
    run("Table");
    EXPECT_TRUE(offered.isEmpty());
    ASSERT_NE(viewOf("table.rep"), nullptr);
    EXPECT_EQ(viewOf("table.rep")->objectId(), 0);
}

TEST_F(ReportsTest, AddingNewReports)
{
    save("old.rep", "Old", TableReport);
    list({"old.rep", "stale.rep"});
    // Already listed and loadable: the chooser opens again; the answer after
    // that is taken.
    dialogs.files = {"old.rep", "new.rep"};
    window->addNewReport();
    EXPECT_EQ(dialogs.kinds(), QStringList({"save", "critical", "save"}));
    EXPECT_EQ(dialogs.shown[1].text, "Данный отчёт уже присутствует в системе");
    // For a file chooser, `text` holds its filter string.
    EXPECT_EQ(dialogs.shown[0].text, "Файл отчёта (*.rep);;Все файлы (*.*)");
    // The new path is appended to the end of the list.
    EXPECT_EQ(listed(), std::vector<std::string>({"old.rep", "stale.rep", "new.rep"}));
    Report created;
    ASSERT_TRUE(created.load("new.rep"));
    // A new report is created as a table report.
    EXPECT_EQ(created.Type, TableReport);
    EXPECT_EQ(window->rows(window->reportsRoot()).last(), "new.rep");

    // Listed but no longer a report: replaced by a fresh one.
    dialogs.files = {"stale.rep"};
    window->addNewReport();
    EXPECT_EQ(listed(), std::vector<std::string>({"old.rep", "new.rep", "stale.rep"}));
    EXPECT_TRUE(Report().load("stale.rep"));

    // With no answer queued the chooser counts as cancelled, and the list keeps its three entries.
    dialogs.files.clear();
    window->addNewReport();
    EXPECT_EQ(listed().size(), 3u) << "cancelled";
}

TEST_F(ReportsTest, AddingExistingReports)
{
    save("old.rep", "Old", TableReport);
    save("other.rep", "Other", TableReport);
    list({"old.rep", "gone.rep"});
    dialogs.files = {"old.rep", "other.rep"};
    // old.rep is refused as already listed and the chooser opens again; other.rep is then
    // appended.
    window->addExistingReport();
    EXPECT_EQ(dialogs.kinds(), QStringList({"open", "critical", "open"}));
    EXPECT_EQ(listed(), std::vector<std::string>({"old.rep", "gone.rep", "other.rep"}));

    // Listed only as unreadable: listed twice.
    dialogs.files = {"gone.rep"};
    window->addExistingReport();
    EXPECT_EQ(listed(), std::vector<std::string>({"old.rep", "gone.rep", "other.rep", "gone.rep"}));
}

// The report list cannot be written (here a folder has its name): each way of
// adding says so; the new report's file is kept for a later try.
TEST_F(ReportsTest, AReportListThatCannotBeWrittenIsReported)
{
    // A folder named Report.dat makes every write of the list fail.
    ASSERT_EQ(mkdir("Report.dat", 0700), 0);
    struct Case {
        const char* what;
        // A member-function pointer lets both ways of adding run through the same loop.
        void (MainWindow::*add)();
        const char* chooser;
    };
    // Order matters: the new-report case creates new.rep, which the existing-report case then
    // opens from disk.
    const Case cases[] = {
        {"new", &MainWindow::addNewReport, "save"},
        {"existing", &MainWindow::addExistingReport, "open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.shown.clear();
        dialogs.files = {"new.rep"};
        (window.get()->*c.add)();
        ASSERT_EQ(dialogs.kinds(), QStringList({c.chooser, "critical"}));
        EXPECT_EQ(dialogs.shown[1].title, "Ошибка");
        EXPECT_EQ(dialogs.shown[1].text, "Не удалось записать файл Report.dat");
        // The report file written before the failed list write stays loadable.
        EXPECT_TRUE(Report().load("new.rep"));
    }
}

TEST_F(ReportsTest, RemovingClosesTheReportWindowButNotTheDesigner)
{
    save("table.rep", "Table", TableReport);
    list({"table.rep", "gone.rep"});
    choose(0);
    run("Table");
    window->showReportDesigner();
    // A second call adds no window, so the count is one report window plus one designer.
    window->showReportDesigner();
    ASSERT_EQ(window->mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(window->designerWindows().at("table.rep")->windowTitle(), "Дизайнер отчётов (Table - table.rep)");

    // Answering No leaves both entries in the list.
    dialogs.questions = {QMessageBox::No};
    window->removeReport();
    EXPECT_EQ(listed().size(), 2u);

    dialogs.questions = {QMessageBox::Yes};
    window->removeReport();
    // Without this the closed report window would still be in the map.
    deleteClosedWindows();
    EXPECT_EQ(listed(), std::vector<std::string>{"gone.rep"});
    EXPECT_TRUE(window->reportWindows().empty());
    // The designer is left open after the report's removal.
    EXPECT_EQ(window->designerWindows().size(), 1u);
    // Removal only drops the entry from the list; the file on disk stays.
    EXPECT_TRUE(QFile::exists("table.rep"));
    EXPECT_EQ(window->rows(window->reportsRoot()), QStringList{"Файл не найден (gone.rep)"});

    dialogs.questions = {QMessageBox::Yes};
    // The only remaining row is the missing file, and it can be removed as well.
    window->select(window->row(window->reportsRoot(), "Файл не найден (gone.rep)"));
    window->removeReport();
    EXPECT_TRUE(listed().empty());
}

TEST_F(ReportsTest, SavingInTheDesignerRefreshesTheRows)
{
    save("table.rep", "Table", TableReport);
    list({"table.rep"});
    save("table.rep", "Renamed", TableReport);
    // A blank Report is passed, yet the row shows the new Name, so the rows are refreshed from the
    // files on disk.
    window->reportSaved(Report());
    EXPECT_EQ(window->rows(window->reportsRoot()), QStringList{"Renamed"});
}

TEST_F(ReportsTest, AddReportOffersBothWays)
{
    QStringList entries;
    // The menu handler records each entry's text and returns no action, so neither way of adding
    // runs.
    dialogs.menus.push_back([&](QMenu& menu) {
        for (QAction* action : menu.actions())
            entries << action->text();
        return nullptr;
    });
    window->addReport();
    EXPECT_EQ(entries, QStringList({"Добавить новый отчёт...", "Добавить существующий отчёт..."}));
}

}  // namespace

// Tests run through runShellTests and not a plain gtest main.
int main(int argc, char** argv)
{
    return runShellTests(argc, argv);
}
