// Objects and groups: the object data window, removing and clearing objects,
// and the group commands.

#include <sys/stat.h>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <functional>

#include "app/views/ChildWindow.h"
#include "database/CancelOperations.h"
#include "database/DatabaseTesting.h"
#include "tests/app/shell/support/OutOfSight.h"
#include "tests/app/shell/support/ShellTest.h"
#include "tests/support/StoredPosition.h"

namespace {

// Only year, month and day are set; every other field stays as a default-constructed DateTime has
// it. The tests use the day to order records: at(1) comes before at(2).
CommonData::DateTime at(int day)
{
    CommonData::DateTime time;
    time.year = 2024;
    time.month = 5;
    time.day = static_cast<unsigned char>(day);
    return time;
}

class ObjectsTest : public ShellTest {
protected:
    // Every test starts here. The window opens with its database, groups "A" and "Empty" are
    // stored, and object 5 "Truck" is put in A. "Empty" holds no objects and serves as the target
    // for the group and edit tests.
    void open()
    {
        window = newWindow();
        ASSERT_TRUE(window->database());
        db = window->database();
        CommonData::DeviceGroup group;
        group.Name = "A";
        ASSERT_TRUE(db->AddGroup(group));
        group.Name = "Empty";
        ASSERT_TRUE(db->AddGroup(group));
        CommonData::Device device;
        device.SN = 5;
        device.Name = "Truck";
        device.Group = "A";
        ASSERT_TRUE(db->AddDevice(device));
        // Storing records does not touch the tree: it is rebuilt from the database, so every
        // direct store is followed by fillObjectTree.
        window->fillObjectTree();
    }

    // Records in every table the clearing empties, and a read position.
    void storeRecords()
    {
        // There is one GPS record, two diesel records for engines 1 and 2 on days 1 and 2, and one
        // integer tag. The read position is set to 33, 2 and 9: non-zero values that a successful
        // clearing must reset to 0.
        std::vector<CommonData::GPSData> gps(1);
        gps[0].Time = at(1);
        ASSERT_TRUE(db->AddGPSDataList(5, gps));
        std::vector<CommonData::DieselData> diesel(2);
        diesel[0].Time = at(1);
        diesel[0].Number = 1;
        diesel[1].Time = at(2);
        diesel[1].Number = 2;
        ASSERT_TRUE(db->AddDieselDataList(5, diesel));
        std::vector<CommonData::IntTag> tags(1);
        tags[0].Time = at(1);
        ASSERT_TRUE(db->AddIntTagList(5, tags));
        db->SetFramePtr(5, 33);
        db->SetRotationCount(5, 2);
        db->SetSessionID(5, 9);
    }

    // Rows are looked up by their text under a parent: group "A", then "Truck" under it.
    QModelIndex truck() { return window->row(window->row(window->objectsRoot(), "A"), "Truck"); }
    QModelIndex group(const char* name) { return window->row(window->objectsRoot(), name); }

    std::unique_ptr<TestableMainWindow> window;
    // This is the window's own database, borrowed. It is taken again in each open(), because
    // resetting the window ends the connection it came from.
    Vaultra::IDatabase* db = nullptr;
};

TEST_F(ObjectsTest, ObjectDataOpensOnceAndRemovingTheObjectClosesIt)
{
    open();
    window->select(truck());
    // The second call must bring forward the window already open, not add one. Data windows are
    // keyed by the serial number as text, here "5".
    window->showObjectData();
    window->showObjectData();
    ASSERT_EQ(window->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(window->mdiArea()->subWindowList()[0]->windowTitle(), "Данные объекта - 5");
    ASSERT_EQ(window->objectDataWindows().count("5"), 1u);

    // Answers are taken in order, one per question box. No and Cancel must both leave the object
    // and its data window in place.
    dialogs.questions = {QMessageBox::No, QMessageBox::Cancel};
    window->removeObject();
    window->removeObject();
    EXPECT_EQ(window->rows(group("A")), QStringList{"Truck"});
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1);

    dialogs.questions = {QMessageBox::Yes};
    window->removeObject();
    // Closed windows are checked only after deleteClosedWindows, which deletes them. Only then
    // must the subwindow list and the map of data windows be empty.
    deleteClosedWindows();
    EXPECT_TRUE(window->rows(group("A")).isEmpty());
    EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(window->objectDataWindows().empty());
    EXPECT_EQ(dialogs.shown.back().title, "Удаление устройства");
    EXPECT_EQ(dialogs.shown.back().text, "Удалить устройство?");
}

TEST_F(ObjectsTest, ObjectDataFitsTheWindowOfASmallScreen)
{
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // As the window opens on a 1024 x 768 screen, and maximized there.
    for (QSize size : {QSize(682, 512), QSize(1024, 740)}) {
        window->resize(size);
        window->select(truck());
        window->showObjectData();
        ChildWindow* data = window->objectDataWindows().at("5");
        ASSERT_NE(data, nullptr);
        // Events are processed so that the new window's layout settles before outOfSight measures
        // which parts of it lie outside the MDI area.
        QApplication::processEvents();
        const QStringList out = outOfSight(*window->mdiArea(), *data->widget());
        EXPECT_TRUE(out.isEmpty()) << size.width() << "x" << size.height() << ": " << out.join("; ").toStdString();
        data->close();
        deleteClosedWindows();
    }
}

TEST_F(ObjectsTest, ClosingTheDataWindowForgetsIt)
{
    open();
    window->select(truck());
    window->showObjectData();
    window->mdiArea()->subWindowList()[0]->close();
    deleteClosedWindows();
    EXPECT_TRUE(window->objectDataWindows().empty());
}

// Passing means only that the window is destroyed without failing while a closed data window still
// waits for deletion.
TEST_F(ObjectsTest, MainWindowDiesWithAClosedWindowAwaitingDeletion)
{
    open();
    window->select(truck());
    window->showObjectData();
    window->mdiArea()->subWindowList()[0]->close();
    // The window's end reaches the main window's maps, which must still live.
    window.reset();
}

TEST_F(ObjectsTest, ObjectDataWithoutDatabaseShowsTheError)
{
    open();
    window->select(truck());
    // The database action starts checked as connected, so one trigger disconnects. The next call
    // must then report the failed connection instead of opening a window.
    window->databaseConnectAction()->trigger();
    window->showObjectData();
    EXPECT_EQ(dialogs.kinds(), QStringList{"critical"});
    EXPECT_EQ(dialogs.shown[0].text, "Не возможно подключиться к базе данных");
}

TEST_F(ObjectsTest, ClearingEmptiesEveryTableAndResetsTheReadPosition)
{
    open();
    storeRecords();
    window->select(truck());
    dialogs.questions = {QMessageBox::No};
    window->clearObject();
    // Answering No must leave even the read position at 33, so nothing was cleared.
    EXPECT_EQ(TestSupport::StoredFramePtr(db, 5), 33) << "No keeps everything";

    dialogs.questions = {QMessageBox::Yes};
    window->clearObject();
    EXPECT_EQ(dialogs.kinds(), QStringList({"question", "question", "information"}));
    EXPECT_EQ(dialogs.shown[1].title, "Очитска объекта");
    EXPECT_EQ(dialogs.shown[1].text, "Удалить все данные объекта?");
    EXPECT_EQ(dialogs.shown[2].title, "Очитска объекта");
    EXPECT_EQ(dialogs.shown[2].text, "Очитска завершена");
    // After Yes, every table filled by storeRecords is empty and the three read-position values
    // are back to 0. The object row itself remains.
    EXPECT_EQ(db->GetRowCount(tabGPS, 5, 0), 0);
    EXPECT_EQ(db->GetDieselCount(5), 0);
    EXPECT_EQ(db->GetRowCount(tabIntTag, 5, 0), 0);
    EXPECT_EQ(TestSupport::StoredFramePtr(db, 5), 0);
    EXPECT_EQ(TestSupport::StoredRotationCount(db, 5), 0);
    EXPECT_EQ(TestSupport::StoredSessionID(db, 5), 0);
    EXPECT_EQ(window->rows(group("A")), QStringList{"Truck"}) << "the object stays";
}

// A database that refuses one of the deletions, holds diesel records of an
// engine the engine list does not name as stored (so that no count of
// engines tells whether any are left), refuses the new read position (whose
// writes report nothing) or refuses the commit: everything stays, and the
// operator is told.
TEST_F(ObjectsTest, ClearingThatCannotEmptyEverythingKeepsEverything)
{
    // In each case a Firebird trigger, run through isql on a new database file before the window
    // opens, makes one step of the clearing fail or mislead. HIGH_ENGINES shifts stored engine
    // numbers by 256, and NO_ENGINES stores them without a number.
    struct Case {
        const char* what;
        const char* trigger;
    };
    const Case cases[] = {
        {"GPS deletion refused",
         "create exception KEEP 'kept'; commit;\n"
         "set term ^;\n"
         "create trigger KEEP_GPS for GPS before delete as begin exception KEEP; end^\n"
         "set term ;^\ncommit;"},
        {"engines numbered above 255",
         "set term ^;\n"
         "create trigger HIGH_ENGINES for Diesel before insert as begin new.Number = new.Number + 256; end^\n"
         "set term ;^\ncommit;"},
        {"engines without a number",
         "set term ^;\n"
         "create trigger NO_ENGINES for Diesel before insert as begin new.Number = null; end^\n"
         "set term ;^\ncommit;"},
        {"read position refused",
         "create exception KEEP 'kept'; commit;\n"
         "set term ^;\n"
         "create trigger KEEP_POSITION for JournalParam before update as begin\n"
         "  if (new.FramePtr = 0) then exception KEEP; end^\n"
         "set term ;^\ncommit;"},
        // Any commit that would leave the object's read position at the start.
        {"commit refused",
         "create exception KEEP 'kept'; commit;\n"
         "set term ^;\n"
         "create trigger KEEP_ALL on transaction commit as begin\n"
         "  if (exists(select 1 from JournalParam where Device = 5 and FramePtr = 0)) then exception KEEP; end^\n"
         "set term ;^\ncommit;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous window, and with it its connection, is gone before the database file is
        // removed and made again. The mkdir result is not checked, so a folder already there is
        // left as it is.
        window.reset();
        dialogs.shown.clear();
        mkdir((home.Path() + "/common/Norvath").c_str(), 0700);
        std::remove(commonDatabase().c_str());
        createDatabaseFile(commonDatabase());
        isql(commonDatabase(), c.trigger);
        open();
        storeRecords();
        window->select(truck());
        dialogs.questions = {QMessageBox::Yes};
        window->clearObject();
        // Each case must end with one critical box after the question. There is no information
        // box.
        EXPECT_EQ(dialogs.kinds(), QStringList({"question", "critical"}));
        EXPECT_EQ(dialogs.shown[1].title, "Очистка объекта");
        EXPECT_EQ(dialogs.shown[1].text, "Ошибка базы данных");
        EXPECT_EQ(db->GetRowCount(tabGPS, 5, 0), 1);
        CommonData::DateTime first;
        CommonData::DateTime last;
        // The first and last diesel times, days 1 and 2, show that both diesel records survived,
        // including where the trigger changed their engine numbers.
        EXPECT_TRUE(db->GetDataTimeRange(5, tabDiesel, &first, &last));
        EXPECT_EQ(int(first.day), 1) << "diesel records kept";
        EXPECT_EQ(int(last.day), 2);
        EXPECT_EQ(db->GetRowCount(tabIntTag, 5, 0), 1);
        EXPECT_EQ(TestSupport::StoredFramePtr(db, 5), 33) << "the next read must not store the kept records again";
        EXPECT_EQ(TestSupport::StoredRotationCount(db, 5), 2);
        EXPECT_EQ(TestSupport::StoredSessionID(db, 5), 9);
        // The next case's file is made afresh.
        window->databaseConnectAction()->trigger();
    }
}

TEST_F(ObjectsTest, ClearingWithoutDatabaseSaysSoAfterYes)
{
    open();
    window->select(truck());
    window->databaseConnectAction()->trigger();
    dialogs.questions = {QMessageBox::Yes};
    window->clearObject();
    // With no database, the question still comes first; the error comes only after Yes.
    EXPECT_EQ(dialogs.kinds(), QStringList({"question", "critical"}));
    EXPECT_EQ(dialogs.shown[1].title, "Очистка объекта");
}

// The object dialog's line edits in their order: serial number, name, notes,
// card code.
QLineEdit* field(QDialog& form, int position)
{
    // The position indexes findChildren's order: 0 is the serial number and 1 the name. These
    // calls rely on the dialog having at least that many line edits.
    return form.findChildren<QLineEdit*>().at(position);
}

// Presses the dialog's OK, as the operator does.
void pressOk(QDialog& form)
{
    // Every button whose text is exactly "OK" is clicked. A dialog labelled otherwise gets no
    // click, and its result stays as it was.
    for (QPushButton* button : form.findChildren<QPushButton*>()) {
        if (button->text() == "OK")
            button->click();
    }
}

TEST_F(ObjectsTest, AddingObjects)
{
    open();
    // Each queued form callback stands in for one dialog exec, in order, and its return value is
    // the dialog's result. The first add is cancelled and must store nothing.
    dialogs.forms.push_back([](QDialog&) { return QDialog::Rejected; });
    window->addObject();
    dialogs.forms.push_back([](QDialog& form) {
        field(form, 0)->setText("9");
        field(form, 1)->setText("Van");
        pressOk(form);
        return form.result();
    });
    window->addObject();
    EXPECT_EQ(dialogs.kinds(), QStringList({"exec", "exec"}));
    EXPECT_EQ(dialogs.shown[0].title, "Параметры устройства");
    EXPECT_EQ(dialogs.shown[0].text, "ObjectSettingsForm");
    // Van lands in "A", the first group the dialog offers. Its baud rate is stored as 9600,
    // although the test never sets it.
    EXPECT_EQ(window->rows(group("A")), QStringList({"Truck", "Van"})) << "the first group is offered";
    CommonData::Device van;
    van.SN = 9;
    ASSERT_TRUE(db->GetDevice(van));
    EXPECT_EQ(van.Name, "Van");
    EXPECT_EQ(van.BaudRate, 9600);

    window->databaseConnectAction()->trigger();
    dialogs.shown.clear();
    // Once disconnected, adding shows no dialog at all: dialogs.shown stays empty.
    window->addObject();
    EXPECT_TRUE(dialogs.shown.empty()) << "disconnected";
}

// OK with what cannot be stored says why and keeps the dialog with what was
// typed, until the operator mends it or cancels.
TEST_F(ObjectsTest, AddingWhatCannotBeStoredKeepsTheDialog)
{
    open();
    struct Case {
        const char* serial;
        const char* message;
    };
    // The serial cases are: one already stored, an empty one and one that is not a number. Each
    // must be refused with its own message.
    const Case cases[] = {
        {"5", "Объект с серийным номером 5 уже существует"},
        {"", "Не указан серийный номер"},
        {"12a", "Неверный серийный номер: 12a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        dialogs.shown.clear();
        QStringList kept;
        // OK is pressed twice. The first press, with the bad serial, must leave the dialog open
        // with both fields as typed. The second, with serial 11, must store "Tanker".
        dialogs.forms.push_back([&](QDialog& form) {
            field(form, 0)->setText(QString::fromUtf8(c.serial));
            field(form, 1)->setText("Tanker");
            pressOk(form);
            kept << field(form, 0)->text() << field(form, 1)->text();
            EXPECT_EQ(form.result(), QDialog::Rejected) << "still open";
            field(form, 0)->setText("11");
            pressOk(form);
            return form.result();
        });
        window->addObject();
        EXPECT_EQ(dialogs.kinds(), QStringList({"exec", "critical"}));
        EXPECT_EQ(dialogs.shown[1].text, QString::fromUtf8(c.message));
        EXPECT_EQ(kept, QStringList({QString::fromUtf8(c.serial), "Tanker"}));
        EXPECT_EQ(window->rows(group("A")), QStringList({"Truck", "Tanker"}));
        // Object 11 is removed and the tree refilled, so each case starts again with only Truck in
        // "A".
        ASSERT_TRUE(db->RemoveDevice(11));
        window->fillObjectTree();
    }
    CommonData::Device truck;
    truck.SN = 5;
    ASSERT_TRUE(db->GetDevice(truck));
    EXPECT_EQ(truck.Name, "Truck") << "the object already stored is untouched";
    CommonData::Device none;
    // A default Device asks for serial 0. It must not exist, so the empty serial was not stored as
    // 0.
    EXPECT_FALSE(db->GetDevice(none)) << "no object 0";
}

TEST_F(ObjectsTest, EditingKeepsWhatTheDialogCannotList)
{
    open();
    CommonData::Device stored;
    stored.SN = 5;
    stored.Name = "Truck";
    // Port "USB7" and speed 4800 cannot be chosen in the dialog. An edit must still keep them, and
    // keep the group "Empty".
    stored.COMPort = "USB7";  // an adapter not plugged in
    stored.BaudRate = 4800;   // a speed the dialog does not offer
    stored.Group = "Empty";
    ASSERT_TRUE(db->EditDevice(stored));
    window->fillObjectTree();
    auto editAs = [&](const char* name, int result) {
        window->select(window->row(group("Empty"), "Truck"));
        // The serial field must be read-only when editing. A rejected result returns without
        // pressing OK; an accepted one presses OK and returns the dialog's own result.
        dialogs.forms.push_back([name, result](QDialog& form) {
            EXPECT_TRUE(field(form, 0)->isReadOnly());
            if (name)
                field(form, 1)->setText(QString::fromUtf8(name));
            if (result != QDialog::Accepted)
                return result;
            pressOk(form);
            return form.result();
        });
        window->editObject();
    };

    editAs(nullptr, QDialog::Accepted);
    CommonData::Device read;
    read.SN = 5;
    ASSERT_TRUE(db->GetDevice(read));
    EXPECT_EQ(read.COMPort, "USB7");
    EXPECT_EQ(read.BaudRate, 4800);
    EXPECT_EQ(read.Group, "Empty");

    editAs("Tanker", QDialog::Rejected);
    ASSERT_TRUE(db->GetDevice(read));
    EXPECT_EQ(read.Name, "Truck");

    editAs("Tanker", QDialog::Accepted);
    ASSERT_TRUE(db->GetDevice(read));
    EXPECT_EQ(read.Name, "Tanker");
    EXPECT_EQ(read.COMPort, "USB7");
    EXPECT_EQ(window->rows(group("Empty")), QStringList{"Tanker"});
    EXPECT_EQ(dialogs.kinds(), QStringList({"exec", "exec", "exec"}));
}

// A change whose commit a cancel cut may have been stored all the same (here
// it was, and only its reply was lost): the dialog does not say it failed.
TEST_F(ObjectsTest, AChangeACancelCutIsNotCalledFailed)
{
    open();
    window->select(truck());
    dialogs.forms.push_back([&](QDialog& form) {
        field(form, 1)->setText("Tanker");
        // Just before the commit, operations are cancelled and client call 1 is set to fail with
        // its reply lost. The commit's change is stored, but the dialog gets no reply to it.
        Vaultra::Testing::BeforeClientCall(db, "commit", [&] {
            Vaultra::CancelOperations();
            return Vaultra::Testing::FailClientCall(db, 1, Vaultra::Testing::ClientCallFault::ReplyLost);
        });
        pressOk(form);
        // The dialog stays open and says only that it is unknown whether the object changed. The
        // read below finds the new name stored.
        EXPECT_EQ(form.result(), QDialog::Rejected) << "still open";
        return QDialog::Rejected;
    });
    window->editObject();
    EXPECT_EQ(dialogs.kinds(), QStringList({"exec", "critical"}));
    EXPECT_EQ(dialogs.shown[1].text, "Изменение объекта прервано: неизвестно, изменён ли объект");
    CommonData::Device read;
    read.SN = 5;
    ASSERT_TRUE(db->GetDevice(read));
    EXPECT_EQ(read.Name, "Tanker") << "stored all the same";
}

TEST_F(ObjectsTest, InsertOnAnObjectAddsOne)
{
    open();
    window->select(truck());
    // Insert on the main window with an object row selected opens the object dialog once.
    QTest::keyClick(window.get(), Qt::Key_Insert);
    EXPECT_EQ(dialogs.kinds(), QStringList{"exec"});
}

TEST_F(ObjectsTest, AddingGroups)
{
    open();
    struct Case {
        const char* typed;  // null: cancelled
        QStringList groups;
        const char* box;  // text of a box, or null
    };
    // The table runs in order, and each row starts from the groups the earlier rows left. A null
    // text queues no answer, which cancels the prompt. An empty name adds nothing and shows no
    // box. "a" is added beside "A", so names compare case-sensitively.
    const Case table[] = {
        {nullptr, {"A", "Empty"}, nullptr},
        {"", {"A", "Empty"}, nullptr},
        {"A", {"A", "Empty"}, "Группа с таким именем существует"},
        {"a", {"A", "Empty", "a"}, nullptr},
        {"Склад", {"A", "Empty", "a", "Склад"}, nullptr},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.typed ? c.typed : "(cancelled)");
        dialogs.shown.clear();
        if (c.typed)
            dialogs.texts = {QString::fromUtf8(c.typed)};
        window->addObjectGroup();
        // Both lists are sorted, so only which groups exist is checked, not their order in the
        // tree.
        QStringList names = window->rows(window->objectsRoot());
        names.sort();
        QStringList expected = c.groups;
        expected.sort();
        EXPECT_EQ(names, expected);
        ASSERT_EQ(dialogs.shown[0].title, "Введите имя группы");
        EXPECT_EQ(dialogs.shown[0].text, "Имя группы");
        if (c.box) {
            ASSERT_EQ(dialogs.shown.size(), 2u);
            EXPECT_EQ(dialogs.shown[1].title, "Редактирование группы");
            EXPECT_EQ(dialogs.shown[1].text, QString::fromUtf8(c.box));
        } else {
            EXPECT_EQ(dialogs.shown.size(), 1u);
        }
    }
}

TEST_F(ObjectsTest, RenamingAndRemovingGroups)
{
    open();
    struct Case {
        const char* what;
        const char* group;
        std::function<void()> run;
        const char* typed;
        QMessageBox::StandardButton answer;
        QStringList groups;
        const char* box;
    };
    auto rename = [&] { window->editObjectGroup(); };
    auto remove = [&] { window->removeObjectGroup(); };
    // The rows depend on each other. "Empty" is renamed to "Spare", and the later removals act on
    // "Spare". Removing "A" must be refused while Truck is in it.
    const Case table[] = {
        {"rename to its own name", "Empty", rename, "Empty", QMessageBox::Yes, {"A", "Empty"}, nullptr},
        {"rename to another group's name", "Empty", rename, "A", QMessageBox::Yes, {"A", "Empty"},
         "Группа с таким именем существует"},
        {"rename", "Empty", rename, "Spare", QMessageBox::Yes, {"A", "Spare"}, nullptr},
        {"remove, answered No", "Spare", remove, nullptr, QMessageBox::No, {"A", "Spare"}, nullptr},
        {"remove a group with objects", "A", remove, nullptr, QMessageBox::Yes, {"A", "Spare"},
         "Невозможно удаление группы.\nВ группе имеются объекты"},
        {"remove", "Spare", remove, nullptr, QMessageBox::Yes, {"A"}, nullptr},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        dialogs.shown.clear();
        // An answer is queued for every row. A No must leave "Spare" in place.
        dialogs.questions = {c.answer};
        if (c.typed)
            dialogs.texts = {QString::fromUtf8(c.typed)};
        window->select(group(c.group));
        c.run();
        EXPECT_EQ(window->rows(window->objectsRoot()), c.groups);
        if (c.box) {
            // When no box is expected, the last dialog shown must be anything but a critical box.
            EXPECT_EQ(dialogs.shown.back().kind, "critical");
            EXPECT_EQ(dialogs.shown.back().text, QString::fromUtf8(c.box));
        } else {
            EXPECT_NE(dialogs.shown.back().kind, "critical");
        }
    }
    EXPECT_EQ(window->rows(group("A")), QStringList{"Truck"});
}

// Each database call of adding a group named like another one, and of
// renaming a group to it, failed in turn. A list of groups that cannot be
// read tells nothing about the name: a second group of it would be added, or
// a group renamed to it, which no group command can part again. Nothing
// changes; a rename always says so, as its own failure does.
TEST_F(ObjectsTest, GroupNamesThatCannotBeLookedUpAreNotTaken)
{
    open();
    struct Case {
        const char* what;
        const char* group;  // the current row, or null
        std::function<void()> run;
    };
    const Case table[] = {
        {"add", nullptr, [&] { window->addObjectGroup(); }},
        {"rename", "Empty", [&] { window->editObjectGroup(); }},
    };
    for (const Case& c : table) {
        // Client call 1, 2, ... of the command is made to fail in turn. ClientCallFailed tells
        // whether the command got that far, and FailClientCall(db, 0) turns the failing off again.
        // For example, if adding makes 3 calls, passes 1 to 3 each fail one of them. In pass 4
        // nothing fails, so the ordinary "already exists" box is checked and the loop ends.
        for (long call = 1;; ++call) {
            SCOPED_TRACE(std::string(c.what) + ", client call " + std::to_string(call) + " failed");
            dialogs.shown.clear();
            // Every pass types "A", the name of a group already stored, so no pass may end with a
            // third group or with "Empty" renamed.
            dialogs.texts = {"A"};
            window->fillObjectTree();
            if (c.group)
                window->select(group(c.group));
            ASSERT_TRUE(Vaultra::Testing::FailClientCall(db, call));
            c.run();
            const bool reached = Vaultra::Testing::ClientCallFailed(db);
            ASSERT_TRUE(Vaultra::Testing::FailClientCall(db, 0));
            window->fillObjectTree();
            EXPECT_EQ(window->rows(window->objectsRoot()), QStringList({"A", "Empty"}));
            if (c.group) {
                EXPECT_EQ(dialogs.shown.back().kind, "critical");
            }
            if (!reached) {
                EXPECT_EQ(dialogs.shown.back().text, "Группа с таким именем существует");
                break;
            }
            // The loop stops at the first pass that failed, so one broken call does not repeat its
            // failures over every later call number.
            if (HasFailure())
                break;
        }
    }
}

TEST_F(ObjectsTest, GroupExistsComparesExactly)
{
    open();
    // The lookup is exact: "a" is not "A". Without a database every name is reported missing.
    EXPECT_TRUE(window->groupExists("A"));
    EXPECT_FALSE(window->groupExists("a"));
    EXPECT_FALSE(window->groupExists("Nowhere"));
    window->databaseConnectAction()->trigger();
    EXPECT_FALSE(window->groupExists("A"));
}

}  // namespace

int main(int argc, char** argv)
{
    return runShellTests(argc, argv);
}
