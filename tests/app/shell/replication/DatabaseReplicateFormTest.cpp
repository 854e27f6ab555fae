// The replication form between two real databases: a source file of the
// test's own and the program's local database as the target.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "app/core/SettingsKeys.h"
#include "app/shell/replication/DatabaseReplicateForm.h"
#include "app/shell/settings/DatabaseSettingsWidget.h"
#include "app/shell/settings/PasswordStore.h"
#include "common/Cp1251.h"
#include "database/DatabaseFactory.h"
#include "tests/app/reports/ReportTestSupport.h"
#include "tests/app/shell/reading/ReadingFixture.h"
#include "tests/app/shell/support/ScriptedShellDialogs.h"
#include "tests/app/shell/support/TextsFit.h"

namespace {

using namespace ReadingTests;
using Common::InterfacePtr;
using Vaultra::IDatabase;

// The first push button whose text matches, or nullptr; callers click the result directly.
QPushButton* Button(QDialog& form, const QString& text)
{
    for (QPushButton* button : form.findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

QStringList Items(QDialog& form)
{
    // Takes the first combo box in the form; the form is expected to hold one.
    auto* box = form.findChild<QComboBox*>();
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// How many records of each kind `database` holds for `sn`.
std::vector<size_t> Counts(IDatabase* database, int sn)
{
    // One collisions object serves all three reads; its contents are not checked.
    IDatabase::Collisions collisions;
    std::vector<CommonData::GPSData> gps;
    std::vector<CommonData::SysData> sys;
    std::vector<CommonData::IntTag> ints;
    database->GetGPSDataList(sn, gps, nullptr, nullptr, false, collisions);
    database->GetSysDataList(sn, sys, nullptr, nullptr, false, collisions);
    // Passes -1 as the tag number, where StoredRecords passes 1; the counts only need source and
    // target to agree.
    database->GetIntTagList(sn, -1, ints, nullptr, nullptr, false, collisions);
    return {gps.size(), sys.size(), ints.size()};
}

std::vector<int> Serials(IDatabase* database)
{
    std::vector<CommonData::Device> objects;
    database->GetDeviceList(objects);
    std::vector<int> serials;
    for (const CommonData::Device& object : objects)
        serials.push_back(object.SN);
    // Sorted so the comparison ignores the order the database lists objects in.
    std::sort(serials.begin(), serials.end());
    return serials;
}

class ReplicateFormTest : public ::testing::Test {
protected:
    // Clears stored settings before each test, so the target that
    // ClosingStoresTheTargetButNotItsPort stores does not become the default target of another
    // test.
    void SetUp() override { QSettings(Settings::Organization, Settings::Application).clear(); }

    // The source file is made once per suite and shared; tests only read it.
    static void SetUpTestSuite() { source_ = CreateSource(); }
    static void TearDownTestSuite() { source_ = nullptr; }

    // A source with three objects, the second without a name, each with
    // records of its own.
    static InterfacePtr<IDatabase> CreateSource()
    {
        // The file lies in the temporary home.
        InterfacePtr<IDatabase> source = Vaultra::DatabaseFactory::CreateLocalInstance(
            "", (Home() + "/source.fdb").c_str(), "SYSDBA", "plumbgate", true);
        EXPECT_NE(source.Get(), nullptr);
        CommonData::DeviceGroup group;
        group.Name = "Group";
        EXPECT_TRUE(source->AddGroup(group));
        // 802 has an empty name, which the form must show by its number.
        const std::pair<int, const char*> objects[] = {{801, "Первый"}, {802, ""}, {803, "Третий"}};
        // `count` doubles per object, and each object gets count + 1 fixes and tags: 801 gets 2,
        // 802 gets 3, 803 gets 5, so a wrong copy shows in the counts.
        int count = 1;
        for (const auto& entry : objects) {
            CommonData::Device object = Object(entry.first);
            object.Name = Common::Utf8ToCp1251(entry.second);
            EXPECT_TRUE(source->AddDevice(object));
            std::vector<CommonData::GPSData> gps;
            std::vector<CommonData::IntTag> ints;
            for (int i = 0; i < count + 1; ++i) {
                CommonData::GPSData fix;
                // Times step by one second from 03:04:10.
                fix.Time = ReportTests::At(("2010-01-02 03:04:" + std::to_string(10 + i)).c_str());
                fix.Latitude = 55.0f + float(i);
                fix.Longitude = 37.0f;
                gps.push_back(fix);
                CommonData::IntTag tag;
                tag.Time = fix.Time;
                tag.Number = 1;
                tag.Value = i;
                ints.push_back(tag);
            }
            EXPECT_TRUE(source->AddGPSDataList(entry.first, gps));
            EXPECT_TRUE(source->AddIntTagList(entry.first, ints));
            // Doubled after each object, giving 1, 2, 4.
            count *= 2;
        }
        return source;
    }

    static InterfacePtr<IDatabase> source_;
};

// The static member needs this definition outside the class.
InterfacePtr<IDatabase> ReplicateFormTest::source_;

TEST_F(ReplicateFormTest, CopiesTheChosenObjectThenAll)
{
    InterfacePtr<IDatabase> source = source_;
    // The target is the program's local database, with no objects yet.
    InterfacePtr<IDatabase> target = ProgramDatabase({});
    ScriptedShellDialogs dialogs;
    // Only the source is handed over; the target comes from the form's settings page, whose
    // defaults name the program's own database.
    DatabaseReplicateForm form(source, nullptr);
    EXPECT_EQ(form.windowTitle(), "Синхронизация с сервером");
    // At the size it opens with, every text whole.
    form.show();
    // The form must be on screen for cutTexts to measure the texts.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(cutTexts(form).isEmpty()) << cutTexts(form).join(", ").toStdString();
    form.hide();
    // The objects as the database lists them; one without a name by its
    // number.
    std::vector<CommonData::Device> listed;
    source->GetDeviceList(listed);
    QStringList expected{"Все объекты"};
    for (const CommonData::Device& object : listed)
        expected << (object.SN == 802 ? "802" : QString::fromStdString(Common::Cp1251ToUtf8(object.Name)));
    EXPECT_EQ(Items(form), expected);
    EXPECT_TRUE(expected.contains("802"));

    const int third = listed.at(2).SN;
    // Combo index 3 is list entry 2, as index 0 is "Все объекты".
    form.findChild<QComboBox*>()->setCurrentIndex(3);
    Button(form, "Синхронизовать")->click();
    EXPECT_EQ(Serials(target), std::vector<int>({third}));
    // Only the chosen object arrives, with every record the source holds.
    EXPECT_EQ(Counts(target, third), Counts(source, third));

    form.findChild<QComboBox*>()->setCurrentIndex(0);
    // 803 is copied again here; equal counts afterwards show the second copy added no duplicate
    // records.
    Button(form, "Синхронизовать")->click();
    EXPECT_EQ(Serials(target), std::vector<int>({801, 802, 803}));
    for (int sn : {801, 802, 803})
        EXPECT_EQ(Counts(target, sn), Counts(source, sn)) << sn;
    // One information dialog per click, both reporting completion.
    EXPECT_EQ(dialogs.kinds(), QStringList({"information", "information"}));
    EXPECT_EQ(dialogs.shown[0].title, "Синхронизация с сервером");
    EXPECT_EQ(dialogs.shown[0].text, "Синхронизация завершена");
}

TEST_F(ReplicateFormTest, TargetsThatCannotTakeTheCopyAreReported)
{
    struct Case {
        const char* what;
        int type;
        const char* server;
        int port;
        const char* text;
    };
    // Nothing listens on port 1; the program's own database, a target the
    // copy would leave as it is, is what a direct target without a server is.
    const Case cases[] = {
        {"direct", 0, "127.0.0.1/1", 10000, "Не возможно подключиться к базе данных"},
        {"SOAP", 1, "http://127.0.0.1:1/x", 10000, "Не возможно подключиться к базе данных"},
        {"CORBA", 2, "127.0.0.1", 1, "Не возможно подключиться к базе данных"},
        {"the program's own", 0, "", 10000, "Нельзя синхронизировать базу данных с самой собой"},
    };
    // The program's database is the source, so the last case targets the very database being
    // copied.
    InterfacePtr<IDatabase> program = ProgramDatabase({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedShellDialogs dialogs;
        // A fresh form and dialog recorder per case, so each case sees exactly one dialog.
        DatabaseReplicateForm form(program, nullptr);
        auto* page = form.findChild<DatabaseSettingsWidget*>();
        page->setConnectionType(c.type);
        page->setServer(c.server);
        page->setPort(c.port);
        Button(form, "Синхронизовать")->click();
        // ASSERT stops the case before shown[0] is read when no dialog came.
        ASSERT_EQ(dialogs.kinds(), QStringList({"critical"}));
        EXPECT_EQ(dialogs.shown[0].title, "Ошибка");
        EXPECT_EQ(dialogs.shown[0].text, QString::fromUtf8(c.text));
    }
}

TEST_F(ReplicateFormTest, ClosingStoresTheTargetButNotItsPort)
{
    InterfacePtr<IDatabase> source = source_;
    {
        DatabaseReplicateForm form(source, nullptr);
        auto* page = form.findChild<DatabaseSettingsWidget*>();
        // The defaults, since SetUp cleared the stored settings.
        EXPECT_EQ(page->connectionType(), 0);
        EXPECT_EQ(page->server(), "");
        EXPECT_EQ(page->user(), "SYSDBA");
        EXPECT_EQ(page->password(), "plumbgate");
        EXPECT_EQ(page->port(), 10000);
        page->setConnectionType(2);
        page->setServer("replica.local");
        page->setPort(2809);
        // The page takes the user in Cp1251; the settings hold it as Unicode text, as the check
        // below shows.
        page->setUser(Common::Utf8ToCp1251("Оператор"));
        page->setPassword("secret");
        Button(form, "Закрыть")->click();
    }
    QSettings settings(Settings::Organization, Settings::Application);
    EXPECT_EQ(settings.value(Settings::ReplConnectionTypeKey).toInt(), 2);
    EXPECT_EQ(settings.value(Settings::ReplServerKey).toString(), "replica.local");
    EXPECT_EQ(settings.value(Settings::ReplUserKey).toString(), "Оператор");
    // The password is read through readPassword, not as a plain settings value.
    EXPECT_EQ(readPassword(Settings::ReplPasswordKey, ""), "secret");
    // No stored key may mention the port.
    for (const QString& key : settings.allKeys())
        EXPECT_FALSE(key.contains("Port")) << key.toStdString();

    DatabaseReplicateForm again(source, nullptr);
    auto* page = again.findChild<DatabaseSettingsWidget*>();
    EXPECT_EQ(page->connectionType(), 2);
    EXPECT_EQ(page->server(), "replica.local");
    EXPECT_EQ(page->user(), Common::Utf8ToCp1251("Оператор"));
    EXPECT_EQ(page->password(), "secret");
    // Type, server, user and password come back, but the port returns to its default of 10000.
    EXPECT_EQ(page->port(), 10000);
}

}  // namespace

int main(int argc, char** argv)
{
    // RunTests sets the environment and QApplication up before gtest runs these tests.
    return ReadingTests::RunTests(argc, argv);
}
