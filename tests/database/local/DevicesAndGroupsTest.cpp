#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/Cp1251.h"
#include "tests/database/DatabaseTestSupport.h"

namespace {

using Strings = std::vector<std::string>;
using TestSupport::Schema;

std::string Cp(const char* utf8)
{
    return Common::Utf8ToCp1251(utf8);
}

CommonData::Device MakeDevice(int sn, const std::string& group, const std::string& name = "device")
{
    CommonData::Device device;
    device.SN = sn;
    device.Name = name;
    device.COMPort = "COM1";
    device.BaudRate = 9600;
    device.Group = group;
    return device;
}

CommonData::DeviceGroup MakeGroup(const std::string& name, const std::string& notes = "")
{
    CommonData::DeviceGroup group;
    group.Name = name;
    group.Notes = notes;
    return group;
}

std::vector<int> Serials(const std::vector<CommonData::Device>& devices)
{
    std::vector<int> serials;
    for (const CommonData::Device& device : devices)
        serials.push_back(device.SN);
    return serials;
}

// Every case runs on a database created at 1.6 and on one upgraded from 1.5,
// which has devices 1 and 2 in group "Группа" and no group foreign key.
class DevicesAndGroupsTest : public TestSupport::LocalDatabaseTest, public ::testing::WithParamInterface<Schema> {
protected:
    void SetUp() override
    {
        CreateDatabase(GetParam());
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(db->AddGroup(MakeGroup(trucks, Cp("Карьер №2"))));
        ASSERT_TRUE(db->AddGroup(MakeGroup(cranes)));
    }

    bool HasGroupForeignKey() const { return GetParam() == Schema::Created16; }
    bool LogHas(const std::string& text) { return Log().find(text) != std::string::npos; }

    CommonData::Device Read(int sn)
    {
        CommonData::Device device;
        device.SN = sn;
        EXPECT_TRUE(db->GetDevice(device)) << "device " << sn << "\n" << Log();
        return device;
    }

    std::vector<int> Members(const std::string& group)
    {
        std::vector<CommonData::Device> devices;
        EXPECT_TRUE(db->GetGroupDeviceList(group, devices));
        return Serials(devices);
    }

    const std::string trucks = Cp("Самосвалы");
    const std::string cranes = Cp("Краны");
};

TEST_P(DevicesAndGroupsTest, DeviceReadsBackWithItsGroupAndIsListedWithoutIt)
{
    CommonData::Device truck = MakeDevice(10, trucks, Cp("Грузовик «Ёлка»"));
    truck.Notes = Cp("примечание");
    truck.COMPort = "USB0";
    truck.BaudRate = 19200;
    truck.ClearDevAfterRead = true;
    truck.CardCode = 77;
    ASSERT_TRUE(db->AddDevice(truck)) << Log();

    CommonData::Device read = Read(10);
    EXPECT_EQ(read.Name, truck.Name);
    EXPECT_EQ(read.Notes, truck.Notes);
    EXPECT_EQ(read.COMPort, "USB0");
    EXPECT_EQ(read.BaudRate, 19200);
    EXPECT_TRUE(read.ClearDevAfterRead);
    EXPECT_EQ(read.CardCode, 77);
    EXPECT_EQ(read.Group, trucks);

    std::vector<CommonData::Device> all{MakeDevice(99, "stale")};
    ASSERT_TRUE(db->GetDeviceList(all));
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().SN, 10) << "the vector is cleared first";
    EXPECT_EQ(all.back().Name, truck.Name);
    EXPECT_TRUE(all.back().ClearDevAfterRead);
    EXPECT_EQ(all.back().Group, "") << "lists leave the group name empty";
    const size_t listed = all.size();

    std::vector<CommonData::Device> members{MakeDevice(98, ""), MakeDevice(99, "")};
    ASSERT_TRUE(db->GetGroupDeviceList(trucks, members));
    EXPECT_EQ(Serials(members), (std::vector<int>{98, 99, 10})) << "group members are appended";
    EXPECT_EQ(members.back().Group, "");

    // Every byte of Windows-1251 above ASCII, including the letters that
    // Windows-1252 leaves undefined (0x81 Ѓ, 0x8D Ќ, 0x8F Џ, 0x90 ђ).
    std::string everyLetter;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        everyLetter += char(byte);
    CommonData::Device letters = MakeDevice(11, trucks, everyLetter);
    ASSERT_TRUE(db->AddDevice(letters)) << Log();
    EXPECT_EQ(Read(11).Name, everyLetter);

    EXPECT_TRUE(LogHas("(Сообщение) - Добавление устройства 10\r\n"));
    EXPECT_TRUE(LogHas("(Отладка) - Устройство: номер: 10, название: Грузовик «Ёлка», примечание: примечание, "
                       "COM порт: USB0, скорость: 19200, очищать устройство: 1, код карты: 77\r\n"));
    EXPECT_TRUE(LogHas("(Отладка) - Количество элементов списка: " + std::to_string(listed) + "\r\n"));
}

TEST_P(DevicesAndGroupsTest, AddDeviceNeedsAGroupNameAndAFreeSerialNumber)
{
    EXPECT_FALSE(db->AddDevice(MakeDevice(10, "")));
    EXPECT_TRUE(LogHas("(Ошибка) - Невозможно добавить устройство\r\n"));
    EXPECT_EQ(Direct().Integer("select count(*) from Device where SN = 10"), 0);

    ASSERT_TRUE(db->AddDevice(MakeDevice(10, trucks)));
    EXPECT_FALSE(db->AddDevice(MakeDevice(10, cranes, "second"))) << "serial number taken";
    EXPECT_EQ(Read(10).Group, trucks);
}

TEST_P(DevicesAndGroupsTest, DeviceOfAnUnknownGroupIsStoredWithoutOneAndStillFound)
{
    ASSERT_TRUE(db->AddDevice(MakeDevice(10, Cp("Нет такой"))));
    EXPECT_EQ(Direct().Integer("select ObjectGroup from Device where SN = 10", -2), -2) << "ObjectGroup is NULL";

    CommonData::Device read;
    read.SN = 10;
    read.Group = "old";
    ASSERT_TRUE(db->GetDevice(read)) << "a device without a group is found";
    EXPECT_EQ(read.Name, "device");
    EXPECT_EQ(read.Group, "");

    EXPECT_EQ(Members(Cp("Нет такой")), std::vector<int>{});
    auto all = Members(Vaultra::AllGroupsName);
    EXPECT_NE(std::find(all.begin(), all.end(), 10), all.end()) << "all groups list it";
}

TEST_P(DevicesAndGroupsTest, EditDeviceMovesItToAnotherGroup)
{
    ASSERT_TRUE(db->AddDevice(MakeDevice(10, trucks)));
    CommonData::Device edited = MakeDevice(10, cranes, Cp("Кран"));
    edited.CardCode = 5;
    ASSERT_TRUE(db->EditDevice(edited)) << Log();
    CommonData::Device read = Read(10);
    EXPECT_EQ(read.Name, Cp("Кран"));
    EXPECT_EQ(read.CardCode, 5);
    EXPECT_EQ(read.Group, cranes);
    EXPECT_EQ(Members(trucks), std::vector<int>{});
    EXPECT_EQ(Members(cranes), std::vector<int>{10});

    EXPECT_TRUE(db->EditDevice(MakeDevice(11, cranes))) << "an unknown serial number changes nothing";
    EXPECT_EQ(Direct().Integer("select count(*) from Device where SN = 11"), 0);
    EXPECT_TRUE(LogHas("(Сообщение) - Редактирование устройства 10\r\n"));
}

TEST_P(DevicesAndGroupsTest, EditDeviceIntoAnUnknownGroup)
{
    ASSERT_TRUE(db->AddDevice(MakeDevice(10, trucks)));
    const bool edited = db->EditDevice(MakeDevice(10, Cp("Нет такой"), "renamed"));
    if (HasGroupForeignKey()) {
        EXPECT_FALSE(edited) << "the group foreign key refuses it";
        EXPECT_TRUE(LogHas("(Ошибка) - Невозможно редактировать устройство\r\n"));
        EXPECT_EQ(Read(10).Name, "device") << "nothing changed";
        EXPECT_EQ(Read(10).Group, trucks);
        EXPECT_FALSE(db->EditDevice(MakeDevice(10, ""))) << "an empty group name names no group";
    } else {
        EXPECT_TRUE(edited);
        CommonData::Device read = Read(10);
        EXPECT_EQ(read.Name, "renamed");
        EXPECT_EQ(read.Group, "") << "the device is left without a group, and still found";
    }
}

TEST_P(DevicesAndGroupsTest, RemoveGroupStillInUse)
{
    ASSERT_TRUE(db->AddDevice(MakeDevice(10, trucks)));
    const bool removed = db->RemoveGroup(trucks);
    CommonData::DeviceGroup group = MakeGroup(trucks);
    if (HasGroupForeignKey()) {
        EXPECT_FALSE(removed);
        EXPECT_TRUE(LogHas("(Ошибка) - Невозможно удаление группы\r\n"));
        EXPECT_TRUE(db->GetGroup(group)) << "the group stays";
        ASSERT_TRUE(db->EditDevice(MakeDevice(10, cranes)));
        EXPECT_TRUE(db->RemoveGroup(trucks)) << "once no device belongs to it";
    } else {
        EXPECT_TRUE(removed);
        EXPECT_EQ(Read(10).Group, "") << "its device is left without a group, and still found";
    }
    EXPECT_FALSE(db->GetGroup(group));
    EXPECT_TRUE(db->RemoveGroup(Cp("Нет такой"))) << "a name no group has removes nothing";
}

TEST_P(DevicesAndGroupsTest, RemoveDeviceTakesAllItsRowsAlong)
{
    ASSERT_TRUE(db->AddDevice(MakeDevice(10, trucks)));
    ASSERT_TRUE(db->AddDevice(MakeDevice(11, trucks)));
    for (int sn : {10, 11}) {
        std::vector<CommonData::GPSData> gps(2);
        gps[1].Time = TestSupport::At(2024, 1, 1, 10);
        ASSERT_TRUE(db->AddGPSDataList(sn, gps));
        ASSERT_TRUE(db->AddDieselDataList(sn, std::vector<CommonData::DieselData>(2)));
        ASSERT_TRUE(db->AddSysDataList(sn, std::vector<CommonData::SysData>(1)));
        ASSERT_TRUE(db->AddBitTagList(sn, std::vector<CommonData::BitTag>(1)));
        ASSERT_TRUE(db->AddByteTagList(sn, std::vector<CommonData::ByteTag>(1)));
        ASSERT_TRUE(db->AddIntTagList(sn, std::vector<CommonData::IntTag>(1)));
        ASSERT_TRUE(db->AddFloatTagList(sn, std::vector<CommonData::FloatTag>(1)));
        db->SetFramePtr(sn, 100);
    }
    Direct().Execute("drop table IntTag");

    ASSERT_TRUE(db->RemoveDevice(10)) << Log();
    for (const char* table : {"GPS", "Diesel", "Sys", "BitTag", "ByteTag", "FloatTag", "JournalParam"}) {
        EXPECT_EQ(Direct().Integer(std::string("select count(*) from ") + table + " where Device = 10"), 0) << table;
        EXPECT_GT(Direct().Integer(std::string("select count(*) from ") + table + " where Device = 11"), 0) << table;
    }
    EXPECT_EQ(Direct().Integer("select count(*) from Device where SN in (10, 11)"), 1);
    EXPECT_TRUE(db->RemoveDevice(12)) << "an unknown serial number";
    EXPECT_TRUE(LogHas("(Сообщение) - Удаление устройства 10\r\n"));
}

TEST_P(DevicesAndGroupsTest, DeviceListsChangeAllOrNothing)
{
    const std::vector<CommonData::Device> refused{MakeDevice(10, trucks), MakeDevice(11, ""), MakeDevice(12, trucks)};
    EXPECT_FALSE(db->AddDeviceList(refused));
    EXPECT_EQ(Direct().Integer("select count(*) from Device where SN >= 10"), 0) << "none of the three is stored";

    std::vector<CommonData::Device> devices{MakeDevice(10, trucks), MakeDevice(11, trucks), MakeDevice(12, trucks)};
    ASSERT_TRUE(db->AddDeviceList(devices));
    for (CommonData::Device& device : devices)
        device.Group = cranes;
    devices[2].Group = "";
    if (HasGroupForeignKey()) {
        EXPECT_FALSE(db->EditDeviceList(devices));
        EXPECT_EQ(Members(cranes), std::vector<int>{}) << "the earlier edits are rolled back";
    }
    devices.pop_back();
    ASSERT_TRUE(db->EditDeviceList(devices));
    EXPECT_EQ(Members(cranes), (std::vector<int>{10, 11}));

    ASSERT_TRUE(db->RemoveDeviceList({MakeDevice(10, ""), MakeDevice(12, "")}));
    EXPECT_EQ(Direct().Integer("select count(*) from Device where SN >= 10"), 1);
    EXPECT_TRUE(LogHas("(Сообщение) - Добаление списка устройств\r\n"));
    EXPECT_TRUE(LogHas("(Отладка) - Количество элементов списка: 2\r\n"));
    EXPECT_TRUE(db->AddDeviceList({})) << "an empty list changes nothing";
}

TEST_P(DevicesAndGroupsTest, ClearDevicesRefusesWhileAnyDeviceHasRows)
{
    ASSERT_TRUE(db->AddDevice(MakeDevice(10, trucks)));
    ASSERT_TRUE(db->AddDevice(MakeDevice(11, trucks)));
    db->SetSessionID(11, 3);
    if (GetParam() == Schema::UpgradedFrom15) {
        ASSERT_TRUE(db->RemoveDeviceList({MakeDevice(1, ""), MakeDevice(2, "")}));
    }
    EXPECT_FALSE(db->ClearDevices());
    EXPECT_EQ(Direct().Integer("select count(*) from Device"), 2) << "every device is still there";

    ASSERT_TRUE(db->ClearTable(tabJournalParam, 11, 0, 0, nullptr, nullptr));
    EXPECT_TRUE(db->ClearDevices());
    EXPECT_EQ(Direct().Integer("select count(*) from Device"), 0);
}

TEST_P(DevicesAndGroupsTest, GroupsByName)
{
    CommonData::DeviceGroup group;
    group.Name = trucks;
    ASSERT_TRUE(db->GetGroup(group));
    EXPECT_GT(group.id, 1);
    EXPECT_EQ(group.Notes, Cp("Карьер №2"));

    CommonData::DeviceGroup missing = MakeGroup(Cp("Нет такой"), "kept");
    missing.id = 42;
    EXPECT_FALSE(db->GetGroup(missing));
    EXPECT_EQ(missing.id, 42);
    EXPECT_EQ(missing.Notes, "kept");

    ASSERT_TRUE(db->AddGroup(MakeGroup("Beta")));
    ASSERT_TRUE(db->AddGroup(MakeGroup("Alpha", "first")));
    std::vector<CommonData::DeviceGroup> groups{MakeGroup("stale")};
    ASSERT_TRUE(db->GetGroupList(groups));
    ASSERT_GE(groups.size(), 4u);
    EXPECT_EQ(groups[0].Name, "Alpha");
    EXPECT_EQ(groups[0].Notes, "first");
    EXPECT_EQ(groups[0].id, 0) << "identifiers are not read";
    EXPECT_EQ(groups[1].Name, "Beta");

    ASSERT_TRUE(db->AddDevice(MakeDevice(10, trucks)));
    ASSERT_TRUE(db->RenameGroup(trucks, Cp("Тягачи")));
    EXPECT_EQ(Read(10).Group, Cp("Тягачи")) << "the device keeps its group";
    EXPECT_TRUE(db->RenameGroup(Cp("Нет такой"), "x"));
    EXPECT_TRUE(NewInstance()->RenameGroup("same", "same")) << "nothing to do, even without a database";
}

TEST_P(DevicesAndGroupsTest, GroupNamesAreNotUnique)
{
    ASSERT_TRUE(db->AddGroup(MakeGroup(trucks, "second")));
    EXPECT_EQ(Direct().Integer("select count(*) from ObjectGroup where Notes = 'second'"), 1);
    ASSERT_TRUE(db->AddDevice(MakeDevice(10, trucks))) << "a shared name is no obstacle";
    ASSERT_TRUE(db->EditDevice(MakeDevice(10, trucks)));
    EXPECT_EQ(Read(10).Group, trucks);
    EXPECT_EQ(Members(trucks), std::vector<int>{10});
    ASSERT_TRUE(db->EditDevice(MakeDevice(10, cranes)));
    ASSERT_TRUE(db->RemoveGroup(trucks));
    EXPECT_EQ(Direct().Integer("select count(*) from ObjectGroup where Name = '" + trucks + "'"), 0) << "both go";
}

TEST_P(DevicesAndGroupsTest, NamesNeverChangeWhatTheStatementsDo)
{
    const std::string hostile = "x'); delete from Device; --";
    ASSERT_TRUE(db->AddGroup(MakeGroup(hostile, "' or '1'='1")));
    ASSERT_TRUE(db->AddDevice(MakeDevice(10, hostile, "' or 1=1 --")));
    ASSERT_TRUE(db->RenameGroup(hostile, hostile + "'"));
    EXPECT_EQ(Read(10).Group, hostile + "'");
    EXPECT_EQ(Read(10).Name, "' or 1=1 --");
    EXPECT_EQ(Members("' or '1'='1"), std::vector<int>{});
    EXPECT_TRUE(db->RemoveGroup("' or '1'='1"));
    EXPECT_EQ(Direct().Integer("select count(*) from Device where SN = 10"), 1);
    EXPECT_EQ(Direct().Strings("select Notes from ObjectGroup where Name = 'x''); delete from Device; --'''"),
              Strings{"' or '1'='1"})
        << "stored as given";
}

INSTANTIATE_TEST_SUITE_P(BothSchemas, DevicesAndGroupsTest,
                         ::testing::Values(Schema::Created16, Schema::UpgradedFrom15), TestSupport::SchemaName);

using UnconnectedDevicesAndGroupsTest = TestSupport::LocalDatabaseTest;

TEST_F(UnconnectedDevicesAndGroupsTest, NothingIsTouched)
{
    auto unconnected = NewInstance();
    CommonData::Device device = MakeDevice(1, "kept");
    EXPECT_FALSE(unconnected->GetDevice(device));
    EXPECT_EQ(device.Group, "kept");
    std::vector<CommonData::Device> devices{device};
    EXPECT_FALSE(unconnected->GetDeviceList(devices));
    EXPECT_TRUE(devices.empty());
    EXPECT_FALSE(unconnected->GetGroupDeviceList(Vaultra::AllGroupsName, devices));
    EXPECT_FALSE(unconnected->AddDevice(device));
    EXPECT_FALSE(unconnected->AddGroup(MakeGroup("g")));
    EXPECT_FALSE(unconnected->ClearDevices());
    std::vector<CommonData::DeviceGroup> groups{MakeGroup("g")};
    EXPECT_FALSE(unconnected->GetGroupList(groups));
    EXPECT_TRUE(groups.empty());
    EXPECT_NE(Log().find("(Ошибка) - Ошибка объекта базы данных\r\n"), std::string::npos);
}

}  // namespace
