// The object dialog: records in and out unchanged, what it offers, and its
// link test against a simulated logger on a pseudo-terminal; the buttons of
// both dialogs.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/shell/settings/ObjectSettingsForm.h"
#include "app/shell/settings/SettingsForm.h"
#include "common/Cp1251.h"
#include "common/Paths.h"
#include "devices/StreamFactory.h"
#include "tests/app/shell/settings/SettingsTestHome.h"
#include "tests/app/shell/support/ScriptedShellDialogs.h"
#include "tests/devices/sim/SimLogger.h"
#include "tests/support/WithoutAccessOverride.h"

// Compared and printed field by field in the failure messages.
namespace CommonData {

// Compares the eight fields that record() sets, so EXPECT_EQ in the round-trip test fails as soon
// as the form drops or alters any one of them.
bool operator==(const Device& a, const Device& b)
{
    return a.SN == b.SN && a.Name == b.Name && a.Notes == b.Notes && a.COMPort == b.COMPort &&
           a.BaudRate == b.BaudRate && a.ClearDevAfterRead == b.ClearDevAfterRead && a.CardCode == b.CardCode &&
           a.Group == b.Group;
}

// Printer that gtest uses for failure messages. The group goes back from CP1251 to UTF-8 so
// Cyrillic reads properly. Name and notes are not printed, so a mismatch in only those shows two
// lines that look alike.
std::ostream& operator<<(std::ostream& out, const Device& d)
{
    return out << d.SN << " '" << d.COMPort << "' " << d.BaudRate << " '" << Common::Cp1251ToUtf8(d.Group) << "' "
               << d.CardCode << (d.ClearDevAfterRead ? " clear" : "");
}

}  // namespace CommonData

namespace {

using namespace SettingsTests;

// The link name the fixture creates in the ports folder. Tests use it as the listed port, as
// opposed to "USB7", which nothing links.
const char* const kPort = "SIM1";

// Builds the group list in the given order, converting each UTF-8 name to CP1251 as the records
// store text. For example, {"Автобусы", "Карьер"} gives two groups, and the first is what a new
// object is offered.
std::vector<CommonData::DeviceGroup> groups(std::initializer_list<const char*> names)
{
    std::vector<CommonData::DeviceGroup> result;
    for (const char* name : names) {
        CommonData::DeviceGroup group;
        group.Name = Common::Utf8ToCp1251(name);
        result.push_back(group);
    }
    return result;
}

// Every field gets a non-default value (name, notes, clear flag true, card code 4711), so a round
// trip shows any field the form loses. Only serial, port, speed and group vary between cases.
CommonData::Device record(int sn, const char* port, int baudRate, const char* group)
{
    CommonData::Device device;
    device.SN = sn;
    device.Name = Common::Utf8ToCp1251("Самосвал 7");
    device.Notes = Common::Utf8ToCp1251("карьер");
    device.COMPort = port;
    device.BaudRate = baudRate;
    device.ClearDevAfterRead = true;
    device.CardCode = 4711;
    device.Group = Common::Utf8ToCp1251(group);
    return device;
}

// The simulated logger behind the port "SIM1" of the ports folder.
class ObjectSettingsTest : public ::testing::Test {
protected:
    // Links the simulated logger before the test body builds any form, so port lists read from the
    // ports folder include kPort.
    ObjectSettingsTest() { logger_.LinkAs(Common::GetPortsFolder(), kPort); }
    // The link test lowers the stream timeouts through a static setting; setting 3000 and 2 here
    // keeps its short values from carrying into the next test.
    ~ObjectSettingsTest() override { Linkora::StreamFactory::SetTimeouts(3000, 2); }

    // Finds a combo box by its contents, because the dialog's boxes are not named: the first box
    // whose items include item, or null. Tests use it to tell the port box from the group box.
    static QComboBox* comboHolding(ObjectSettingsForm& form, const QString& item)
    {
        for (QComboBox* box : form.findChildren<QComboBox*>())
            if (box->findText(item) >= 0)
                return box;
        return nullptr;
    }
    // First push button whose text matches exactly, or null; the refresh button has no text and is
    // looked up separately.
    static QPushButton* buttonOf(QWidget& form, const QString& text)
    {
        for (QPushButton* each : form.findChildren<QPushButton*>())
            if (each->text() == text)
                return each;
        return nullptr;
    }

    Sim::Logger logger_;
};

// A fresh form per case, so nothing carries over; the record read back must equal the one set,
// including values the form's lists do not contain.
TEST_F(ObjectSettingsTest, RecordsComeBackAsTheyWent)
{
    struct Case {
        const char* name;
        CommonData::Device device;
    };
    const Case cases[] = {
        {"listed port, speed and group", record(1234, kPort, 19200, "Карьер")},
        // An unplugged adapter, a speed no longer offered and a group not
        // listed stay the object's.
        {"unplugged port", record(1234, "USB7", 9600, "Карьер")},
        {"speed not offered", record(1234, kPort, 4800, "Карьер")},
        {"unknown group", record(1234, kPort, 115200, "Гараж")},
        {"nothing chosen", record(0, "", 0, "")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ObjectSettingsForm form;
        // Groups are set before the device, so "Карьер" is a listed group and "Гараж" is not.
        form.setGroupList(groups({"Автобусы", "Карьер"}));
        form.setDevice(each.device);
        CommonData::Device collected;
        form.device(collected);
        EXPECT_EQ(collected, each.device);
    }
}

TEST_F(ObjectSettingsTest, NewObjectOffersTheFirstPortSpeedAndGroup)
{
    ObjectSettingsForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Параметры устройства"));
    form.setGroupList(groups({"Автобусы", "Карьер"}));
    CommonData::Device collected;
    // Collected without setDevice, so every value is what the form offers by default.
    form.device(collected);
    // The links of the ports folder come first.
    EXPECT_EQ(collected.COMPort, kPort);
    // 9600 is the first speed offered.
    EXPECT_EQ(collected.BaudRate, 9600);
    EXPECT_EQ(Common::Cp1251ToUtf8(collected.Group), "Автобусы");
    EXPECT_EQ(collected.SN, 0);
    EXPECT_EQ(collected.CardCode, 0);
    // The group box is the one that holds "Карьер"; item 1 shows the groups keep the order they
    // were given in.
    QComboBox* groupBox = comboHolding(form, QStringLiteral("Карьер"));
    ASSERT_NE(groupBox, nullptr);
    EXPECT_EQ(groupBox->itemText(1), QStringLiteral("Карьер"));
}

// Both dialogs close the same way.
TEST_F(ObjectSettingsTest, OkAcceptsAndCancelRejects)
{
    ObjectSettingsForm objectForm;
    objectForm.setDevice(record(1234, kPort, 9600, ""));
    SettingsForm settingsForm;
    // Both dialogs are treated as QDialog so the same checks run on each; the trace names the
    // class that failed.
    for (QDialog* dialog : {static_cast<QDialog*>(&objectForm), static_cast<QDialog*>(&settingsForm)}) {
        SCOPED_TRACE(dialog->metaObject()->className());
        QPushButton* ok = buttonOf(*dialog, QStringLiteral("OK"));
        ASSERT_NE(ok, nullptr);
        // As the default button, OK is what Enter triggers.
        EXPECT_TRUE(ok->isDefault());
        ok->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // Cancel after OK on the same dialog: the result turning from Accepted to Rejected shows
        // that Cancel sets it itself.
        buttonOf(*dialog, QStringLiteral("Отмена"))->click();
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
}

TEST_F(ObjectSettingsTest, TextThatIsNoNumberIsCollectedAsZero)
{
    ObjectSettingsForm form;
    form.setDevice(record(1234, kPort, 9600, ""));
    const QList<QLineEdit*> edits = form.findChildren<QLineEdit*>();
    // The serial and card code edits are found by the texts record() put in them, 1234 and 4711.
    for (QLineEdit* edit : edits)
        if (edit->text() == QStringLiteral("1234") || edit->text() == QStringLiteral("4711"))
            edit->setText(QStringLiteral("12a"));
    CommonData::Device collected;
    form.device(collected);
    // "12a" is not parsed as far as its digits (12); the whole text counts as no number.
    EXPECT_EQ(collected.SN, 0);
    EXPECT_EQ(collected.CardCode, 0);
}

TEST_F(ObjectSettingsTest, SerialNumberCanBeMadeReadOnly)
{
    ObjectSettingsForm form;
    form.setDevice(record(1234, kPort, 9600, ""));
    QLineEdit* serial = nullptr;
    for (QLineEdit* edit : form.findChildren<QLineEdit*>())
        if (edit->text() == QStringLiteral("1234"))
            serial = edit;
    ASSERT_NE(serial, nullptr);
    // Toggled both ways so a one-way setter would fail.
    form.setSerialReadOnly(true);
    EXPECT_TRUE(serial->isReadOnly());
    form.setSerialReadOnly(false);
    EXPECT_FALSE(serial->isReadOnly());
}

TEST_F(ObjectSettingsTest, RefreshListsThePortsAgainAndChoosesTheFirst)
{
    // A second link, made before the form, so SIM2 is among the ports listed.
    Sim::Logger second;
    second.LinkAs(Common::GetPortsFolder(), "SIM2");
    ObjectSettingsForm form;
    // USB7 is not linked, yet the port box holds it for this record, which is how the box is
    // found.
    form.setDevice(record(1234, "USB7", 9600, ""));
    QComboBox* ports = comboHolding(form, QStringLiteral("USB7"));
    ASSERT_NE(ports, nullptr);
    // Choosing SIM2 means refresh must change the choice, not just keep it.
    ports->setCurrentIndex(ports->findText(QStringLiteral("SIM2")));

    QPushButton* refresh = nullptr;
    // The refresh button is found as a push button with empty text; if several match, the last one
    // wins.
    for (QPushButton* each : form.findChildren<QPushButton*>())
        if (each->text().isEmpty())
            refresh = each;
    ASSERT_NE(refresh, nullptr);
    refresh->click();
    // After refresh the list is read again: the unlinked USB7 is gone, SIM2 stays after SIM1, and
    // the choice goes back to the first entry.
    EXPECT_EQ(ports->currentText(), QStringLiteral("SIM1"));
    EXPECT_EQ(ports->findText(QStringLiteral("USB7")), -1);
    EXPECT_GE(ports->findText(QStringLiteral("SIM2")), 1);
}

TEST_F(ObjectSettingsTest, LinkTestAsksTheLoggerAtTheSerialNumber)
{
    // Gives the logger a device at serial 1234 to answer; serial 99 has no device and stays
    // silent.
    logger_.AddDevice(1234).SetInt(0, 3);
    // An answer ends its attempt at once, so the answering case keeps a time-out
    // a busy machine does not miss; the silent one waits out each attempt's.
    const unsigned kAnswered = 1000, kSilent = 30;
    const QString title = QStringLiteral("Проверка связи");
    const QString failed = QStringLiteral("Невозможно соединиться с устройством");
    struct Case {
        const char* name;
        CommonData::Device device;
        unsigned timeoutMs;
        const char* kind;
        QString text;
    };
    const Case cases[] = {
        {"answering", record(1234, kPort, 9600, ""), kAnswered, "information",
         QStringLiteral("Соединение с устройством установлено")},
        {"silent", record(99, kPort, 9600, ""), kSilent, "critical", failed},
        {"port that cannot be opened", record(1234, "USB7", 9600, ""), kSilent, "critical", failed},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Linkora::StreamFactory::SetTimeouts(each.timeoutMs, 0);
        ObjectSettingsForm form;
        form.setDevice(each.device);
        ScriptedShellDialogs dialogs;
        // The log is cleared before each click so one case's exchange does not remain for the
        // next.
        logger_.ClearLog();
        buttonOf(form, QStringLiteral("Проверка соединения"))->click();
        // Each click shows exactly one message box, whether it succeeds or fails.
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, each.kind);
        EXPECT_EQ(dialogs.shown[0].title, title);
        EXPECT_EQ(dialogs.shown[0].text, each.text);
    }
    logger_.ClearLog();
}

// A port the user may not open says so, naming the port.
TEST_F(ObjectSettingsTest, LinkTestNamesAPortTheUserMayNotOpen)
{
    logger_.AddDevice(1234).SetInt(0, 3);
    // Takes every permission off the logger's link target, so opening it fails for lack of access
    // rather than for a missing port.
    ASSERT_EQ(chmod(logger_.Path().c_str(), 0), 0);
    ObjectSettingsForm form;
    form.setDevice(record(1234, kPort, 9600, ""));
    ScriptedShellDialogs dialogs;
    {
        // The click runs inside the override's scope, which ends before the checks.
        TestSupport::WithoutAccessOverride asOrdinaryUser;
        buttonOf(form, QStringLiteral("Проверка соединения"))->click();
    }
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "critical");
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Проверка связи"));
    // The message names the port from the record, SIM1.
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Нет доступа к порту SIM1"));
}

}  // namespace
