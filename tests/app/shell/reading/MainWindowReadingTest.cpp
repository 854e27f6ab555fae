// The main window's reading commands: the states of the reading actions, a
// stop that outlasts its wait, closing the window while automatic reading
// runs, and the track export.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QSettings>
#include <QTest>

#include "app/shell/MainWindow.h"
#include "app/shell/core/SettingsKeys.h"
#include "app/shell/reading/AutoReadThread.h"
#include "common/Cp1251.h"
#include "tests/app/shell/reading/ReadingFixture.h"
#include "tests/app/shell/support/GpxText.h"
#include "tests/app/shell/support/ScriptedShellDialogs.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ReadingTests;
using GpxTests::Fix;
using GpxTests::Matches;

class ReadingWindow : public MainWindow {
public:
    explicit ReadingWindow(unsigned long stopWaitMs = 100) : MainWindow(nullptr, QString::fromStdString(Home()))
    {
        autoReadStopWaitMs = stopWaitMs;
    }

    // Start, stop, read one, read all.
    QList<bool> ReadingActions() const
    {
        return {startAutoReadAction->isEnabled(), stopAutoReadAction->isEnabled(), readObjectAction->isEnabled(),
                readAllObjectsAction->isEnabled()};
    }
    bool Idle() const { return ReadingActions() == QList<bool>({true, false, true, true}); }
    bool Running() const { return autoReadThread->isRunning(); }
};

const QList<bool> kIdle{true, false, true, true};
const QList<bool> kRunning{false, true, false, false};
const QList<bool> kStopping{false, false, false, false};

TEST(MainWindowReading, StopOutlastingItsWaitKeepsReadingOffUntilTheReaderEnds)
{
    Loggers loggers;
    loggers.Serve(602, 6);
    Common::InterfacePtr<Vaultra::IDatabase> database = ProgramDatabase({602});
    ScriptedShellDialogs dialogs;
    ReadingWindow window;
    EXPECT_EQ(window.ReadingActions(), kIdle);
    window.stopAutoRead();
    EXPECT_EQ(window.ReadingActions(), kIdle);

    // Slow replies: one read takes far longer than the stop waits.
    loggers.logger.Inject(Sim::Fault::Delay, Sim::Logger::kForever, 60);
    window.startAutoRead();
    window.startAutoRead();
    EXPECT_EQ(window.ReadingActions(), kRunning);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggers.RequestsTo(602) > 0; }, 30000));
    window.stopAutoRead();
    EXPECT_TRUE(window.Running());
    EXPECT_EQ(window.ReadingActions(), kStopping);

    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Idle(); }, 30000));
    EXPECT_FALSE(window.Running());
    EXPECT_EQ(StoredRecords(database, 602), loggers.Written(602));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(MainWindowReading, ClosingWhileAutomaticReadingRunsWaitsForTheRead)
{
    Loggers loggers;
    loggers.Serve(601, 6);
    Common::InterfacePtr<Vaultra::IDatabase> database = ProgramDatabase({601});
    ScriptedShellDialogs dialogs;
    QSettings(Settings::Organization, Settings::Application).remove("MainState");
    auto* window = new ReadingWindow;
    window->show();
    loggers.logger.Inject(Sim::Fault::Delay, Sim::Logger::kForever, 60);
    window->startAutoRead();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggers.RequestsTo(601) > 0; }, 30000));

    window->close();
    delete window;
    EXPECT_TRUE(QSettings(Settings::Organization, Settings::Application).contains("MainState"));
    EXPECT_EQ(StoredRecords(database, 601), loggers.Written(601));
}

TEST(MainWindowReading, AReaderWithoutADatabaseEndsAtOnce)
{
    QSettings(Settings::Organization, Settings::Application).setValue(Settings::ConnectionTypeKey, 3);
    ScriptedShellDialogs dialogs;
    {
        ReadingWindow window;
        QSettings(Settings::Organization, Settings::Application).remove(Settings::ConnectionTypeKey);
        EXPECT_EQ(dialogs.kinds(), QStringList({"critical"}));
        window.startAutoRead();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.Idle(); }, 10000));
        EXPECT_FALSE(window.Running());
    }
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
    EXPECT_TRUE(Matches(TestSupport::ReadFile(empty), "(<trkpt)").empty());

    const QString unwritable = QString::fromStdString(folder.File("missing/track.gpx"));
    dialogs.files.push_back(unwritable);
    dialogs.forms.push_back(choose("Трактор"));
    dialogs.shown.clear();
    window.exportTrack();
    ASSERT_EQ(dialogs.kinds(), QStringList({"save", "exec", "critical"}));
    EXPECT_EQ(dialogs.shown.back().title, "Ошибка");
    EXPECT_EQ(dialogs.shown.back().text, "Не удалось записать файл " + unwritable);
}

}  // namespace

int main(int argc, char** argv)
{
    return ReadingTests::RunTests(argc, argv);
}
