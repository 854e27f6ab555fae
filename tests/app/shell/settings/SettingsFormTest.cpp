// The settings dialog's pages: what they show of the store, which page counts
// as changed after an edit, values the boxes cannot hold, the rows that follow
// a choice, and the connection test's boxes.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <functional>

#include "app/shell/settings/ConnectionSettings.h"
#include "app/shell/settings/DatabaseSettingsWidget.h"
#include "app/shell/settings/EnterpriseSettingsWidget.h"
#include "app/shell/settings/MapSettingsWidget.h"
#include "app/shell/settings/SettingsForm.h"
#include "app/shell/settings/StoredViewSettings.h"
#include "tests/app/shell/settings/SettingsTestHome.h"
#include "tests/app/shell/support/ScriptedShellDialogs.h"
#include "tests/app/shell/support/TextsFit.h"

namespace {

using namespace SettingsTests;

// A settings form filled from the settings store, as the main window fills it.
struct FilledForm {
    // Fills the map, database and enterprise pages from the store's read functions. The changed
    // flags the tests check compare against these filled values.
    FilledForm()
    {
        form.setMapSettings(readMapSettings());
        DatabaseSettings database;
        loadDatabaseSettings(database);
        form.setDatabaseSettings(database);
        form.setEnterpriseSettings(readShiftSettings());
    }

    // Each accessor finds the single child widget of that page type on the form.
    MapSettingsWidget& map() { return *form.findChild<MapSettingsWidget*>(); }
    DatabaseSettingsWidget& database() { return *form.findChild<DatabaseSettingsWidget*>(); }
    EnterpriseSettingsWidget& shifts() { return *form.findChild<EnterpriseSettingsWidget*>(); }

    // The port label and box, which show and hide together.
    bool portRowShown()
    {
        // The label is found by its text; if several match, the last one wins.
        QLabel* label = nullptr;
        for (QLabel* each : database().findChildren<QLabel*>())
            if (each->text() == QStringLiteral("Порт:"))
                label = each;
        // The port box is the page's only spin box. Visibility is judged relative to the page, so
        // a form that has never been shown still gives an answer.
        const bool shown = database().findChild<QSpinBox*>()->isVisibleTo(&database());
        // Label and box must agree; the returned value is the box's.
        EXPECT_EQ(label->isVisibleTo(&database()), shown);
        return shown;
    }

    SettingsForm form;
};

class SettingsFormTest : public ::testing::Test {
protected:
    // Each test starts from an empty store and no settings file.
    void SetUp() override { forgetSettings(); }

    // Writes straight to the store, bypassing the form, to set up stored values before a
    // FilledForm reads them.
    static void store(const char* key, const QVariant& value)
    {
        QSettings(Settings::Organization, Settings::Application).setValue(key, value);
    }
};

TEST_F(SettingsFormTest, EveryPageShowsItsTextsWhole)
{
    // Every tab in view, the connection test's text whole.
    FilledForm pages;
    // The form is shown and exposed so layout has run before cutTexts measures; processEvents
    // after each tab switch lays the new page out.
    pages.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages.form));
    auto* tabs = pages.form.findChild<QTabWidget*>();
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        QCoreApplication::processEvents();
        // On failure, the message gives the page index and the texts that are cut.
        EXPECT_TRUE(cutTexts(pages.form).isEmpty()) << page << ": " << cutTexts(pages.form).join(", ").toStdString();
    }
}

TEST_F(SettingsFormTest, FreshStoreShowsTheDefaultsAndNothingChanged)
{
    FilledForm filled;
    EXPECT_EQ(filled.form.windowTitle(), QStringLiteral("Параметры"));
    QTabWidget* tabs = filled.form.findChild<QTabWidget*>();
    // Three pages, in this order; the indices below rely on it.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Параметры карты"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Параметры базы данных"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Параметры предприятия"));

    EXPECT_EQ(filled.map().greenTrackSpeed(), 60);
    EXPECT_EQ(filled.map().yellowTrackSpeed(), 90);
    EXPECT_EQ(filled.map().stopTime(), 0);
    EXPECT_EQ(filled.database().connectionType(), 0);
    EXPECT_EQ(filled.database().server(), "");
    EXPECT_EQ(filled.database().port(), 10000);
    EXPECT_EQ(filled.database().user(), "SYSDBA");
    EXPECT_EQ(filled.database().password(), "plumbgate");
    // Counts the line edits that show the default password: exactly one, and it must hide its
    // text.
    int passwordFields = 0;
    for (QLineEdit* edit : filled.database().findChildren<QLineEdit*>()) {
        if (edit->text() == QStringLiteral("plumbgate")) {
            ++passwordFields;
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        }
    }
    EXPECT_EQ(passwordFields, 1) << "one field holds the password, and hides it";
    // Connection type 0 keeps the port row hidden.
    EXPECT_FALSE(filled.portRowShown());
    EXPECT_FALSE(filled.shifts().shiftWork());
    EXPECT_EQ(filled.shifts().shiftBegin(), QTime(0, 0));
    EXPECT_EQ(filled.shifts().shiftHourCount(), 8);
    // With shift work off, the shift begin cannot be edited.
    EXPECT_FALSE(filled.shifts().findChild<QTimeEdit*>()->isEnabled());

    // A missing shift begin reads as the time the time edit shows, so OK
    // without edits writes nothing.
    EXPECT_FALSE(filled.form.mapSettingsChanged());
    // The changed flags compare against the filled values, so an untouched fresh form reports no
    // page changed.
    EXPECT_FALSE(filled.form.databaseSettingsChanged());
    EXPECT_FALSE(filled.form.enterpriseSettingsChanged());
    // The database file is not the form's: a changed server alone decides.
    EXPECT_EQ(filled.form.databaseSettings().database, "");
}

TEST_F(SettingsFormTest, EachPageCountsOnlyItsOwnEdits)
{
    struct Case {
        const char* name;
        std::function<void(FilledForm&)> edit;
        bool map, database, shifts;
    };
    const Case cases[] = {
        {"nothing", [](FilledForm&) {}, false, false, false},
        {"green typed over", [](FilledForm& f) { f.map().setGreenTrackSpeed(60); }, false, false, false},
        {"green 60 to 70", [](FilledForm& f) { f.map().setGreenTrackSpeed(70); }, true, false, false},
        {"yellow", [](FilledForm& f) { f.map().setYellowTrackSpeed(100); }, true, false, false},
        {"stop time", [](FilledForm& f) { f.map().setStopTime(5); }, true, false, false},
        {"connection type", [](FilledForm& f) { f.database().setConnectionType(2); }, false, true, false},
        {"server", [](FilledForm& f) { f.database().setServer("db.local"); }, false, true, false},
        {"port", [](FilledForm& f) { f.database().setPort(2809); }, false, true, false},
        {"user", [](FilledForm& f) { f.database().setUser("OPERATOR"); }, false, true, false},
        {"password", [](FilledForm& f) { f.database().setPassword("other"); }, false, true, false},
        {"shift work", [](FilledForm& f) { f.shifts().setShiftWork(true); }, false, false, true},
        {"shift begin", [](FilledForm& f) { f.shifts().setShiftBegin(QTime(7, 30)); }, false, false, true},
        {"hours 8 to 12", [](FilledForm& f) { f.shifts().setShiftHourCount(12); }, false, false, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        FilledForm filled;
        // One edit on a fresh form; only the page it belongs to may report a change.
        each.edit(filled);
        EXPECT_EQ(filled.form.mapSettingsChanged(), each.map);
        EXPECT_EQ(filled.form.databaseSettingsChanged(), each.database);
        EXPECT_EQ(filled.form.enterpriseSettingsChanged(), each.shifts);
    }

    // After green is edited, mapSettings() returns 70 while yellow and stop time keep the defaults
    // 90 and 0.
    FilledForm filled;
    filled.map().setGreenTrackSpeed(70);
    const MapSettings shown = filled.form.mapSettings();
    EXPECT_EQ(shown.greenTrackSpeed, 70);
    EXPECT_EQ(shown.yellowTrackSpeed, 90);
    EXPECT_EQ(shown.stopTime, 0);
}

TEST_F(SettingsFormTest, StoredValuesTheBoxesCannotHold)
{
    struct Case {
        int green, shownGreen;
        int hours, shownHours;
        bool mapChanged, shiftsChanged;
    };
    // In each case the stored green and hours are shown if the boxes hold them. For example, 300
    // km/h shows as 250, so the map page differs from the store; 5 hours is not offered, so 0 is
    // shown and the shift page counts as changed; a stored 0 shows as 0 and changes nothing.
    const Case cases[] = {
        {250, 250, 24, 24, false, false},
        // Shown as 250; OK then writes 250.
        {300, 250, 4, 4, true, false},
        // An hour count the box does not offer leaves it without a choice.
        {60, 60, 5, 0, false, true},
        {60, 60, 0, 0, false, false},
    };
    for (const Case& each : cases) {
        // The trace names both stored values, since one case covers two pages.
        SCOPED_TRACE(::testing::Message() << each.green << " km/h, " << each.hours << " hours");
        store(Settings::GreenTrackSpeedKey, each.green);
        store(Settings::ShiftHourCountKey, each.hours);
        FilledForm filled;
        EXPECT_EQ(filled.form.mapSettings().greenTrackSpeed, each.shownGreen);
        EXPECT_EQ(filled.form.enterpriseSettings().hourCount, each.shownHours);
        EXPECT_EQ(filled.form.mapSettingsChanged(), each.mapChanged);
        EXPECT_EQ(filled.form.enterpriseSettingsChanged(), each.shiftsChanged);
    }
}

TEST_F(SettingsFormTest, PortRowShowsForCorbaOnly)
{
    for (int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        store(Settings::ConnectionTypeKey, type);
        FilledForm filled;
        // Shown once; the check is repeated after switching type, in both directions.
        filled.form.show();
        EXPECT_EQ(filled.portRowShown(), type == 2);
        // Switches to the opposite side: type 2 goes to 0, any other goes to 2.
        filled.database().setConnectionType(type == 2 ? 0 : 2);
        EXPECT_EQ(filled.portRowShown(), type != 2);
    }
}

TEST_F(SettingsFormTest, ShiftFieldsAreEditableInShiftWorkOnly)
{
    FilledForm filled;
    // The time edit and the page's only combo box, which holds the hour count.
    const QList<QWidget*> fields = {filled.shifts().findChild<QTimeEdit*>(), filled.shifts().findChild<QComboBox*>()};
    filled.shifts().setShiftWork(true);
    for (QWidget* field : fields)
        EXPECT_TRUE(field->isEnabled());
    filled.shifts().setShiftWork(false);
    for (QWidget* field : fields)
        EXPECT_FALSE(field->isEnabled());
}

TEST_F(SettingsFormTest, ShiftSettingsRoundTripWithTheBeginAsText)
{
    ShiftSettings written;
    written.shiftWork = true;
    written.shiftBegin = QTime(7, 30);
    written.hourCount = 12;
    // The begin is stored as zero-padded text, 7:30 becoming "07:30".
    writeShiftSettings(written);
    EXPECT_EQ(QSettings(Settings::Organization, Settings::Application).value(Settings::ShiftBeginKey).toString(),
              QStringLiteral("07:30"));
    // Compared with == under EXPECT_TRUE, so a failure prints no field values.
    EXPECT_TRUE(readShiftSettings() == written);

    FilledForm filled;
    // A form filled from the written values holds them and reports no change.
    EXPECT_TRUE(filled.form.enterpriseSettings() == written);
    EXPECT_FALSE(filled.form.enterpriseSettingsChanged());
}

// The connection test's boxes for each connection type; the password given
// reaches no trace log.
TEST_F(SettingsFormTest, ConnectionTestSaysWhetherTheDatabaseAnswers)
{
    // Creates the common folder and its subfolder with owner-only access before any connection
    // attempt.
    mkdir(commonFolder().c_str(), 0700);
    mkdir((commonFolder() + "/Norvath").c_str(), 0700);
    // A distinctive password, so searching files for it matches only a leak.
    const std::string password = "Tajna-42-secret";
    using Shown = std::vector<std::vector<std::string>>;
    const std::string title = "Проверка соединения";
    const std::string failed = "Невозможно соединиться с базой данных";
    struct Case {
        int type;
        Shown shown;
    };
    const Case cases[] = {
        {0, {{"information", title, "Соединение с базой данных установлено"}}},
        // No web service URL and no naming service on this machine's port.
        {1, {{"critical", title, failed}}},
        {2, {{"critical", title, failed}}},
        // A stored type the box does not offer.
        {3, {{"critical", title, failed}}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.type);
        store(Settings::ConnectionTypeKey, each.type);
        FilledForm filled;
        filled.database().setPassword(password);
        // Records the message boxes instead of showing them.
        ScriptedShellDialogs dialogs;
        filled.database().testConnection();
        Shown shown;
        for (const auto& box : dialogs.shown)
            shown.push_back({box.kind.toStdString(), box.title.toStdString(), box.text.toStdString()});
        // The whole list is compared, so an extra or missing box fails as well.
        EXPECT_EQ(shown, each.shown);
    }
    struct stat info {};
    // After the type 0 case, the database file exists under the common folder.
    EXPECT_EQ(stat((commonFolder() + "/Norvath/Verdan.fdb").c_str(), &info), 0);
    // No file under the data folder holds the password that was typed.
    EXPECT_EQ(filesHolding(dataFolder(), password), "");
}

}  // namespace
