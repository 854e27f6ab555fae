// The settings dialog as the main window runs it: what is written back, the
// reconnect after a changed connection, and the signal to the views.

#include <QFile>
#include <QMdiArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <sys/stat.h>

#include "app/core/SettingsKeys.h"
#include "app/shell/connection/CurrentDatabase.h"
#include "app/shell/settings/DatabaseSettingsWidget.h"
#include "app/shell/settings/MapSettingsWidget.h"
#include "app/views/ChildWindow.h"
#include "tests/app/shell/support/ShellTest.h"

namespace {

// Each test has one window, a spy on settingsChanged, and one open child sub-window that shows
// whether the dialog's outcome closes the windows.
class SettingsDialogTest : public ShellTest {
protected:
    void SetUp() override
    {
        window = newWindow();
        // The spy is made after the window exists, so nothing emitted while the window was built
        // is counted.
        changed = std::make_unique<QSignalSpy>(window.get(), &MainWindow::settingsChanged);
        child = new ChildWindow(window.get());
        // With delete-on-close, a closed child leaves subWindowList once deleteClosedWindows runs.
        child->setAttribute(Qt::WA_DeleteOnClose);
        window->mdiArea()->addSubWindow(child)->show();
    }

    // Runs the dialog; `edit` changes its pages before OK.
    void accept(const std::function<void(QDialog&)>& edit)
    {
        // The queued handler edits the pages and then presses OK. deleteClosedWindows afterwards
        // removes any window that was closed, so the count of sub-windows is final.
        dialogs.forms.push_back([edit](QDialog& form) {
            edit(form);
            return QDialog::Accepted;
        });
        window->showSettings();
        deleteClosedWindows();
    }

    static QStringList storedKeys()
    {
        QSettings settings(Settings::Organization, Settings::Application);
        QStringList keys = settings.allKeys();
        // Sorted, so the comparisons do not depend on the order QSettings returns keys in.
        keys.sort();
        return keys;
    }

    std::unique_ptr<TestableMainWindow> window;
    std::unique_ptr<QSignalSpy> changed;
    ChildWindow* child = nullptr;
};

TEST_F(SettingsDialogTest, ChangedMapPageWritesItsThreeKeysOnly)
{
    accept([](QDialog& form) {
        auto* map = form.findChild<MapSettingsWidget*>();
        EXPECT_EQ(map->greenTrackSpeed(), 60);
        map->setGreenTrackSpeed(70);
    });
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Параметры");
    // Only the map page's three keys are written, with the untouched ones at their shown defaults:
    // yellow 90 and stop time 0.
    EXPECT_EQ(storedKeys(), QStringList({"GreenTrackSpeed", "StopTime", "YellowTrackSpeed"}));
    QSettings settings(Settings::Organization, Settings::Application);
    EXPECT_EQ(settings.value("GreenTrackSpeed").toInt(), 70);
    EXPECT_EQ(settings.value("YellowTrackSpeed").toInt(), 90);
    EXPECT_EQ(settings.value("StopTime").toInt(), 0);
    EXPECT_EQ(changed->count(), 1);
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1) << "the windows stay";
    EXPECT_TRUE(window->databaseConnectAction()->isChecked());
}

TEST_F(SettingsDialogTest, UnchangedOrCancelledWritesNothing)
{
    // Accepting an unchanged dialog writes nothing and emits nothing; the rejected run that
    // follows with an edit writes nothing either.
    accept([](QDialog&) {});
    dialogs.forms.push_back([](QDialog& form) {
        form.findChild<MapSettingsWidget*>()->setGreenTrackSpeed(10);
        return QDialog::Rejected;
    });
    window->showSettings();
    EXPECT_TRUE(storedKeys().isEmpty());
    EXPECT_EQ(changed->count(), 0);
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1);
}

TEST_F(SettingsDialogTest, StoredSpeedAboveTheBoxShowsAndWritesItsLimit)
{
    // 300 is above the box's limit of 250.
    QSettings(Settings::Organization, Settings::Application).setValue("GreenTrackSpeed", 300);
    // The box shows 250. Because that differs from the stored value, accepting without an edit
    // still writes 250 and emits the signal once.
    accept([](QDialog& form) { EXPECT_EQ(form.findChild<MapSettingsWidget*>()->greenTrackSpeed(), 250); });
    EXPECT_EQ(QSettings(Settings::Organization, Settings::Application).value("GreenTrackSpeed").toInt(), 250);
    EXPECT_EQ(changed->count(), 1);
}

TEST_F(SettingsDialogTest, NewPasswordWritesTheConnectionClosesWindowsAndReconnects)
{
    const std::string secret = "s3cret-Password";
    accept([&](QDialog& form) { form.findChild<DatabaseSettingsWidget*>()->setPassword(secret); });
    // A changed password stores all five connection keys, and the windows are closed.
    EXPECT_EQ(storedKeys(), QStringList({"ConnectionType", "DBServer", "Password", "Port", "User"}));
    EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(changed->count(), 1);

    // The connection made with the old password is let go, so the new one
    // is what connects (the embedded engine takes any password).
    EXPECT_EQ(dialogs.kinds(), QStringList({"exec"}));
    ASSERT_TRUE(window->database());
    EXPECT_EQ(window->connection().settings().password, secret);
    EXPECT_TRUE(window->databaseConnectAction()->isChecked());
    EXPECT_EQ(window->databaseConnectAction()->text(), "Отключиться от базы данных");

    QSettings settings(Settings::Organization, Settings::Application);
    settings.sync();
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(settings.fileName()).constData(), &info), 0);
    // The settings file that holds the password can be read and written by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The password must appear in no log file anywhere under the test home.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Path())) {
        if (entry.is_regular_file() && entry.path().extension() == ".log") {
            EXPECT_EQ(TestSupport::ReadFile(entry.path().string()).find(secret), std::string::npos) << entry.path();
        }
    }
}

TEST_F(SettingsDialogTest, ReconnectThatWorksChecksTheAction)
{
    // Started on a type it cannot reach: disconnected.
    QSettings(Settings::Organization, Settings::Application).setValue(Settings::ConnectionTypeKey, 3);
    window.reset();
    window = newWindow();
    ASSERT_FALSE(window->database());
    // The spy is remade for the new window, and the start-up failure box is cleared, so that only
    // the dialog's results are counted.
    changed = std::make_unique<QSignalSpy>(window.get(), &MainWindow::settingsChanged);
    dialogs.shown.clear();

    accept([](QDialog& form) { form.findChild<DatabaseSettingsWidget*>()->setConnectionType(0); });
    EXPECT_TRUE(window->database());
    EXPECT_TRUE(window->databaseConnectAction()->isChecked());
    EXPECT_EQ(window->databaseConnectAction()->text(), "Отключиться от базы данных");
    EXPECT_EQ(dialogs.kinds(), QStringList{"exec"});
    EXPECT_EQ(changed->count(), 1);
}

TEST_F(SettingsDialogTest, CtrlPOpensTheDialog)
{
    window->show();
    // The shortcut is only delivered to an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "exec");
    // The dialog is recorded by its object name.
    EXPECT_EQ(dialogs.shown[0].text, "SettingsForm");
}

}  // namespace

int main(int argc, char** argv)
{
    return runShellTests(argc, argv);
}
