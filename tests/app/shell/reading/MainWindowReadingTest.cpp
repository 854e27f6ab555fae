// The main window's reading commands: the states of the reading actions, a
// stop or a close in the middle of an automatic read, and the track export.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>

#include "app/core/SettingsKeys.h"
#include "app/shell/LetGoThreads.h"
#include "app/shell/MainWindow.h"
#include "app/shell/connection/CurrentDatabase.h"
#include "app/shell/explorer/Explorer.h"
#include "app/shell/reading/AutoReadThread.h"
#include "app/shell/reading/AutoReading.h"
#include "app/views/FileDialogs.h"
#include "app/views/designer/TreeView.h"
#include "common/Cp1251.h"
#include "database/DatabaseFactory.h"
#include "database/DatabaseTesting.h"
#include "tests/app/shell/reading/ReadingFixture.h"
#include "tests/app/shell/support/GpxText.h"
#include "tests/app/shell/support/ScriptedShellDialogs.h"
#include "tests/app/views/FileDialogTyping.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ReadingTests;
using GpxTests::Fix;
using GpxTests::Matches;

class ReadingWindow : public MainWindow {
public:
    ReadingWindow() : MainWindow(nullptr, QString::fromStdString(Home())) {}

    // Start, stop, read one, read all, clear.
    QList<bool> ReadingActions() const
    {
        const MainActions& a = commands();
        return {a.startAutoRead->isEnabled(), a.stopAutoRead->isEnabled(), a.readObject->isEnabled(),
                a.readAllObjects->isEnabled(), a.clearObject->isEnabled()};
    }
    bool Idle() const { return ReadingActions() == QList<bool>({true, false, true, true, true}); }
    bool Running() const { return autoReading().reader()->isRunning(); }
    // Outlives the window's own destructor until the reader has ended.
    AutoReadThread* Reader() const { return autoReading().reader(); }
    // The connect action, as the operator uses it.
    void ToggleConnection() { commands().databaseConnect->trigger(); }
    Common::InterfacePtr<Vaultra::IDatabase> Database() const { return connection().instance(); }
    // Makes the explorer's row of the object `sn` the current one.
    bool SelectObject(int sn)
    {
        for (const auto& record : explorer().objectRecords())
            if (record.second.SN == sn) {
                explorerView()->setCurrentIndex(record.first);
                return true;
            }
        return false;
    }
};

const QList<bool> kIdle{true, false, true, true, true};
const QList<bool> kRunning{false, true, false, false, false};
const QList<bool> kStopping{false, false, false, false, false};

// Waits for the reading dialog's end and closes it; `during` runs while it
// reads.
std::function<int(QDialog&)> WatchRead(std::function<void()> during = {})
{
    return [during](QDialog& dialog) {
        if (during)
            during();
        auto* button = dialog.findChild<QPushButton*>();
        EXPECT_TRUE(QTest::qWaitFor([&] { return button->text() == "Закрыть"; }, 60000));
        button->click();
        return dialog.result();
    };
}

TEST(MainWindowReading, AStopInTheMiddleOfAReadKeepsReadingOffUntilTheReaderHasGivenItUp)
{
    Loggers loggers;
    loggers.Serve(602, 6);
    Common::InterfacePtr<Vaultra::IDatabase> database = ProgramDatabase({602});
    ScriptedShellDialogs dialogs;
    ReadingWindow window;
    EXPECT_EQ(window.ReadingActions(), kIdle);
    window.stopAutoRead();
    EXPECT_EQ(window.ReadingActions(), kIdle);

    // The read is held between two frames until the stop is asked for.
    AutoReadThread* reader = window.Reader();
    FrameGate gate([reader] { return reader->stopRequested(); });
    window.startAutoRead();
    window.startAutoRead();
    EXPECT_EQ(window.ReadingActions(), kRunning);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Reached(); }, 60000));
    window.stopAutoRead();
    EXPECT_EQ(window.ReadingActions(), kStopping);

    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Idle(); }, 60000));
    EXPECT_FALSE(window.Running());
    EXPECT_EQ(StoredRecords(database, 602), Ints()) << "nothing of a read given up is stored";
    EXPECT_TRUE(dialogs.shown.empty());

    // Nothing is lost: the next run reads it all.
    window.startAutoRead();
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredRecords(database, 602) == loggers.Written(602); }, 60000));
    window.stopAutoRead();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Idle(); }, 60000));
}

TEST(MainWindowReading, ClosingInTheMiddleOfAnAutomaticReadGivesItUp)
{
    Loggers loggers;
    loggers.Serve(601, 6);
    Common::InterfacePtr<Vaultra::IDatabase> database = ProgramDatabase({601});
    ScriptedShellDialogs dialogs;
    QSettings(Settings::Organization, Settings::Application).remove("MainState");
    auto* window = new ReadingWindow;
    window->show();
    AutoReadThread* reader = window->Reader();
    FrameGate gate([reader] { return reader->stopRequested(); });
    window->startAutoRead();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Reached(); }, 60000));

    window->close();
    delete window;
    EXPECT_TRUE(QSettings(Settings::Organization, Settings::Application).contains("MainState"));
    EXPECT_EQ(StoredRecords(database, 601), Ints()) << "nothing of a read given up is stored";
    const int asked = loggers.RequestsTo(601);
    Common::InterfacePtr<ArchiverService::IArchiver> archiver = ArchiverService::ArchiverFactory::CreateInstance();
    EXPECT_TRUE(archiver->ArchiveDevice(Object(601)));
    EXPECT_GT(loggers.RequestsTo(601), asked);
    EXPECT_EQ(StoredRecords(database, 601), loggers.Written(601)) << "and read again whole";
}

// A reader that has not ended within the bound once the window closed (one
// attempt on a line fallen silent can take seconds; here the read is held at
// its first frame) does not hold the close up: it is let go, and gives its
// object up on its own, storing nothing of it.
TEST(MainWindowReading, ClosingDoesNotWaitForAReaderThatHangs)
{
    Loggers loggers;
    loggers.Serve(606, 6);
    Common::InterfacePtr<Vaultra::IDatabase> database = ProgramDatabase({606});
    ScriptedShellDialogs dialogs;
    auto* window = new ReadingWindow;
    window->show();
    // Gone with the window unless let go.
    QPointer<AutoReadThread> reader = window->Reader();
    std::atomic<bool> hung{true};
    FrameGate gate([&hung] { return !hung; });
    window->startAutoRead();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Reached(); }, 60000));

    setThreadEndLimit(std::chrono::milliseconds(100));
    window->close();
    delete window;
    setThreadEndLimit(std::chrono::minutes(1));
    EXPECT_TRUE(WasLetGo(reader.data(), hung)) << "the close waited for the reader";
    EXPECT_TRUE(threadsLetGo());
    EXPECT_EQ(StoredRecords(database, 606), Ints()) << "nothing of a read given up is stored";
}

TEST(MainWindowReading, AutomaticReadingTakesTheConnectionOpenWhenItStarts)
{
    Loggers loggers;
    loggers.Serve(603, 4);
    ProgramDatabase({603});
    QSettings(Settings::Organization, Settings::Application).setValue(Settings::ConnectionTypeKey, 3);
    ScriptedShellDialogs dialogs;
    ReadingWindow window;
    QSettings(Settings::Organization, Settings::Application).remove(Settings::ConnectionTypeKey);
    EXPECT_EQ(dialogs.kinds(), QStringList({"critical"}));

    // Without a connection it does not start, and says why.
    window.startAutoRead();
    EXPECT_EQ(dialogs.kinds(), QStringList({"critical", "critical"}));
    EXPECT_EQ(dialogs.shown.back().text, "Не возможно подключиться к базе данных");
    EXPECT_EQ(window.ReadingActions(), kIdle);
    EXPECT_FALSE(window.Running());

    // Connected afterwards, it reads into that connection.
    window.ToggleConnection();
    Common::InterfacePtr<Vaultra::IDatabase> database = window.Database();
    ASSERT_NE(database.Get(), nullptr);
    window.startAutoRead();
    EXPECT_EQ(window.ReadingActions(), kRunning);
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredRecords(database, 603) == loggers.Written(603); }, 60000));

    // Disconnected, it stops: nothing more goes to the closed connection.
    window.ToggleConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Idle(); }, 60000));
    EXPECT_FALSE(window.Running());
    EXPECT_EQ(dialogs.kinds().size(), 2);
}

TEST(MainWindowReading, NothingElseReadsOrClearsWhileAManualReadRuns)
{
    Loggers loggers;
    loggers.Serve(605, 3);
    ProgramDatabase({605});
    ScriptedShellDialogs dialogs;
    ReadingWindow window;
    QList<bool> during;
    bool automaticStarted = false;
    dialogs.forms.push_back(WatchRead([&] {
        during = window.ReadingActions();
        // A start that arrives meanwhile, by whatever way.
        window.startAutoRead();
        automaticStarted = window.Running();
    }));
    window.readAllObjectsData();
    EXPECT_EQ(during, kStopping);
    EXPECT_FALSE(automaticStarted);
    EXPECT_EQ(window.ReadingActions(), kIdle);
    EXPECT_EQ(StoredRecords(window.Database(), 605), loggers.Written(605));
}

TEST(MainWindowReading, AReadOfOneObjectWhoseRecordCannotBeReadReadsNothing)
{
    Loggers loggers;
    loggers.Serve(607, 3);
    ProgramDatabase({607});
    ScriptedShellDialogs dialogs;
    ReadingWindow window;
    ASSERT_TRUE(window.SelectObject(607));
    Vaultra::IDatabase* db = window.Database().Get();
    // Each database call of the read of the object's record fails in turn.
    for (long call = 1;; ++call) {
        SCOPED_TRACE(call);
        CommonData::Device object;
        object.SN = 607;
        ASSERT_TRUE(Vaultra::Testing::FailClientCall(db, call));
        db->GetDevice(object);
        const bool reached = Vaultra::Testing::ClientCallFailed(db);
        if (!reached) {
            ASSERT_TRUE(Vaultra::Testing::FailClientCall(db, 0));
            break;
        }
        dialogs.shown.clear();
        dialogs.forms.push_back(WatchRead());
        ASSERT_TRUE(Vaultra::Testing::FailClientCall(db, call));
        window.readObjectData();
        ASSERT_TRUE(Vaultra::Testing::FailClientCall(db, 0));
        // Not an object of default settings (no port, no clearing): nothing is read.
        EXPECT_EQ(dialogs.kinds(), QStringList({"critical"}));
        EXPECT_EQ(dialogs.shown.back().text, "Не возможно подключиться к базе данных");
        EXPECT_EQ(loggers.RequestsTo(607), 0);
        EXPECT_EQ(window.ReadingActions(), kIdle);
        dialogs.forms.clear();
        if (HasFailure())
            return;
    }
    // With its record read, the object is read as usual.
    dialogs.shown.clear();
    dialogs.forms.push_back(WatchRead());
    window.readObjectData();
    EXPECT_EQ(dialogs.kinds(), QStringList({"exec"}));
    EXPECT_EQ(StoredRecords(window.Database(), 607), loggers.Written(607));
}

TEST(MainWindowReading, ReadingStoresIntoTheDatabaseOpenNow)
{
    Loggers loggers;
    loggers.Serve(604, 3);
    ProgramDatabase({604});
    ScriptedShellDialogs dialogs;
    ReadingWindow window;
    dialogs.forms.push_back(WatchRead());
    window.readAllObjectsData();
    ASSERT_EQ(StoredRecords(window.Database(), 604), loggers.Written(604));
    std::string server, firstFile, user;
    window.Database()->GetConnectionInfo(server, firstFile, user);

    // The operator turns to a second database, which has the object too.
    const std::string second = Home() + "/second";
    mkdir(second.c_str(), 0700);
    mkdir((second + "/Norvath").c_str(), 0700);
    TestSupport::ScopedEnv common("NORVATH_COMMON_DATA", second.c_str());
    ProgramDatabase({604});
    window.ToggleConnection();
    window.ToggleConnection();
    ASSERT_NE(window.Database().Get(), nullptr);
    loggers.Write(604, 2);
    dialogs.forms.push_back(WatchRead());
    window.readAllObjectsData();
    // It had no read position for the object: the whole journal goes there.
    EXPECT_EQ(StoredRecords(window.Database(), 604), loggers.Written(604));
    Common::InterfacePtr<Vaultra::IDatabase> firstAgain =
        Vaultra::DatabaseFactory::CreateLocalInstance("", firstFile.c_str(), "SYSDBA", "plumbgate", false);
    ASSERT_NE(firstAgain.Get(), nullptr);
    EXPECT_EQ(StoredRecords(firstAgain, 604), Ints({0, 1, 2})) << "the first database keeps what it had";
    EXPECT_TRUE(dialogs.kinds().filter("critical").isEmpty());
}

TEST(MainWindowReading, TrackExport)
{
    Common::InterfacePtr<Vaultra::IDatabase> database =
        ProgramDatabase({701, 702}, {{701, Common::Utf8ToCp1251("Трактор")}, {702, ""}});
    ASSERT_TRUE(database->AddGPSDataList(701, {Fix("2009-03-07 05:04:03", 55.751244f, 37.618423f),
                                               Fix("2009-03-07 05:04:04", 55.7513f, 0.0f),
                                               Fix("2009-03-07 05:04:05", -0.000001f, 37.6f)}));
    ScriptedShellDialogs dialogs;
    ReadingWindow window;
    QStringList offered;
    auto choose = [&offered](const QString& name) {
        return [&offered, name](QDialog& chooser) {
            auto* box = chooser.findChild<QComboBox*>();
            offered.clear();
            for (int i = 0; i < box->count(); ++i)
                offered << box->itemText(i);
            box->setCurrentIndex(box->findText(name));
            return int(QDialog::Accepted);
        };
    };

    // Cancelled at the file: no chooser.
    window.exportTrack();
    EXPECT_EQ(dialogs.kinds(), QStringList({"save"}));

    TestSupport::TempFolder folder;
    const std::string path = folder.File("трек.gpx");
    dialogs.files.push_back(QString::fromStdString(path));
    dialogs.forms.push_back(choose("Трактор"));
    window.exportTrack();
    EXPECT_EQ(dialogs.kinds(), QStringList({"save", "save", "exec"}));
    EXPECT_EQ(dialogs.shown.back().title, "Выберите объект");
    EXPECT_TRUE(offered.contains("Трактор"));
    EXPECT_TRUE(offered.contains("702")) << "an object without a name goes by its number";
    const std::string text = TestSupport::ReadFile(path);
    EXPECT_EQ(Matches(text, "lat=\"([^\"]*)\""), (std::vector<std::string>{"55.751244", "-0.000001"})) << text;
    EXPECT_EQ(Matches(text, "<time>([^<]*)</time>"),
              (std::vector<std::string>{"2009-03-07T05:04:03", "2009-03-07T05:04:05"}));

    // The chosen object's track only.
    const std::string empty = folder.File("empty.gpx");
    dialogs.files.push_back(QString::fromStdString(empty));
    dialogs.forms.push_back(choose("702"));
    window.exportTrack();
    const std::string written = TestSupport::ReadFile(empty);
    EXPECT_NE(written.find("<trkseg"), std::string::npos);
    EXPECT_TRUE(Matches(written, "(<trkpt)").empty());

    const QString unwritable = QString::fromStdString(folder.File("missing/track.gpx"));
    dialogs.files.push_back(unwritable);
    dialogs.forms.push_back(choose("Трактор"));
    dialogs.shown.clear();
    window.exportTrack();
    ASSERT_EQ(dialogs.kinds(), QStringList({"save", "exec", "critical"}));
    EXPECT_EQ(dialogs.shown.back().title, "Ошибка");
    EXPECT_EQ(dialogs.shown.back().text, "Не удалось записать файл " + unwritable);

    // The track cannot be read (the connection went while the operator
    // chose): the chosen file keeps what it held.
    const std::string kept = folder.File("kept.gpx");
    std::ofstream(kept) << "an earlier track";
    dialogs.files.push_back(QString::fromStdString(kept));
    dialogs.forms.push_back([&](QDialog& chooser) {
        const int result = choose("Трактор")(chooser);
        database->Disconnect();
        return result;
    });
    dialogs.shown.clear();
    window.exportTrack();
    ASSERT_EQ(dialogs.kinds(), QStringList({"save", "exec", "critical"}));
    EXPECT_EQ(dialogs.shown.back().text, "Не удалось прочитать данные GPS объекта Трактор");
    EXPECT_EQ(TestSupport::ReadFile(kept), "an earlier track");
}

// The shell's steps scripted but for the save-file dialog: the program's own.
class OwnSaveDialog : public ScriptedShellDialogs {
public:
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override
    {
        ScriptedShellDialogs::saveFileName(parent, caption, folder, filter);
        return askSaveFileName(parent, caption, folder, filter);
    }
};

// A name typed without a suffix gets ".gpx" before the dialog asks whether to
// replace the file, so that it asks about the file written.
TEST(MainWindowReading, TrackExportAsksBeforeReplacingTheFileWritten)
{
    Common::InterfacePtr<Vaultra::IDatabase> database =
        ProgramDatabase({703}, {{703, Common::Utf8ToCp1251("Комбайн")}});
    ASSERT_TRUE(database->AddGPSDataList(703, {Fix("2009-03-07 05:04:03", 55.751244f, 37.618423f)}));
    OwnSaveDialog dialogs;
    ReadingWindow window;
    TestSupport::TempFolder folder;
    const std::string existing = folder.File("existing.gpx");
    std::ofstream(existing) << "an earlier track";
    const struct {
        const char* typed;
        bool asked;
    } cases[] = {{"existing", true}, {"existing.gpx", true}, {"fresh", false}};
    for (const auto& typing : cases) {
        SCOPED_TRACE(typing.typed);
        QStringList questions;
        FileDialogTyping::typeIntoNextDialog(QString::fromStdString(folder.Path()), typing.typed, questions);
        // Asked and answered No, the dialog is cancelled: no chooser.
        if (!typing.asked)
            dialogs.forms.push_back([](QDialog& chooser) {
                auto* box = chooser.findChild<QComboBox*>();
                box->setCurrentIndex(box->findText("Комбайн"));
                return int(QDialog::Accepted);
            });
        dialogs.shown.clear();
        window.exportTrack();
        if (typing.asked) {
            ASSERT_EQ(questions.size(), 1);
            EXPECT_TRUE(questions[0].startsWith("existing.gpx")) << questions[0].toStdString();
            EXPECT_EQ(dialogs.kinds(), QStringList({"save"}));
            EXPECT_EQ(TestSupport::ReadFile(existing), "an earlier track");
        } else {
            EXPECT_TRUE(questions.isEmpty());
            EXPECT_EQ(Matches(TestSupport::ReadFile(folder.File("fresh.gpx")), "(<trkpt)").size(), 1u);
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder.File("fresh"))));
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return ReadingTests::RunTests(argc, argv);
}
