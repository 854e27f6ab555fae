// The SOAP client's messages byte by byte against a recording peer: what it
// writes (checked by namespace and order, and against the service's schema)
// and how it reads what comes back.

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "tests/support/BlockedThread.h"
#include "SoapTestFixture.h"
#include "common/CommonData.h"

using namespace TestSupport;
using CommonData::MakeDateTime;

namespace {

const std::string kNs = std::string("{") + kServiceNamespace + "}";

std::vector<std::string> Qualified(std::initializer_list<const char*> names)
{
    std::vector<std::string> out;
    for (const char* name : names)
        out.push_back(kNs + name);
    return out;
}

void ExpectSchemaValid(const XmlView& body)
{
    std::string report;
    EXPECT_TRUE(body.BodyElementMatchesSchema(report)) << report;
}

}  // namespace

TEST_F(SoapPeerTest, AddGPSDataListPostsOneRecordInOrder)
{
    peer.AnswerSoap("<vw:AddGPSDataListResponse><vw:AddGPSDataListResult>true</vw:AddGPSDataListResult>"
                    "</vw:AddGPSDataListResponse>");
    CommonData::GPSData record;
    record.Time = MakeDateTime(2040, 1, 1, 0, 0, 0, 250);
    record.Speed = 55;
    record.Direction = static_cast<int8_t>(200);
    record.Longitude = 37.5f;
    record.Latitude = 55.75f;
    EXPECT_TRUE(db->AddGPSDataList(1234, {record}));

    auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    EXPECT_EQ(request.rfind("POST /VerdanWebService/VerdanWebService.asmx HTTP/1.", 0), 0u) << request;
    EXPECT_NE(request.find("SOAPAction: \"www.norvath.example/VerdanWebService/AddGPSDataList\"\r\n"),
              std::string::npos)
        << request;
    EXPECT_NE(request.find("charset=utf-8"), std::string::npos) << request;

    XmlView message(HttpBody(request));
    ASSERT_TRUE(message.Parsed());
    EXPECT_EQ(message.Count("/soap:Envelope/soap:Header"), 0);
    EXPECT_EQ(message.Children("/soap:Envelope/soap:Body/vw:AddGPSDataList"), Qualified({"SN", "gpsList"}));
    EXPECT_EQ(message.Text("//vw:AddGPSDataList/vw:SN"), "1234");
    const std::string item = "//vw:AddGPSDataList/vw:gpsList/vw:GPSData";
    EXPECT_EQ(message.Count(item), 1);
    EXPECT_EQ(message.Children(item), Qualified({"Time", "Speed", "Direction", "Longitude", "Latitude"}));
    EXPECT_EQ(message.Text(item + "/vw:Time"), "-1606287360");
    EXPECT_EQ(message.Text(item + "/vw:Speed"), "55");
    EXPECT_EQ(message.Text(item + "/vw:Direction"), "200");
    EXPECT_EQ(message.Text(item + "/vw:Longitude"), "37.5");
    EXPECT_EQ(message.Text(item + "/vw:Latitude"), "55.75");
    ExpectSchemaValid(message);
}

TEST_F(SoapPeerTest, AnEmptyListStillSendsItsArray)
{
    peer.AnswerSoap("<vw:AddGPSDataListResponse><vw:AddGPSDataListResult>true</vw:AddGPSDataListResult>"
                    "</vw:AddGPSDataListResponse>");
    EXPECT_TRUE(db->AddGPSDataList(1, {}));
    XmlView message(OnlyRequestBody());
    EXPECT_EQ(message.Count("//vw:AddGPSDataList/vw:gpsList"), 1);
    EXPECT_EQ(message.Children("//vw:AddGPSDataList/vw:gpsList"), std::vector<std::string>());
    ExpectSchemaValid(message);
}

TEST_F(SoapPeerTest, FloatTagsAndDieselRecordsAsWritten)
{
    peer.AnswerSoap("<vw:AddFloatTagListResponse><vw:AddFloatTagListResult>true</vw:AddFloatTagListResult>"
                    "</vw:AddFloatTagListResponse>");
    CommonData::FloatTag tag;
    tag.Time = MakeDateTime(2024, 3, 15, 10, 20, 30);
    tag.Number = 3;
    tag.Value = 0.1f;
    EXPECT_TRUE(db->AddFloatTagList(9, {tag}));
    XmlView floats(OnlyRequestBody());
    EXPECT_EQ(floats.Children("//vw:tagList/vw:FloatTag"), Qualified({"Time", "Number", "Value"}));
    EXPECT_EQ(floats.Text("//vw:FloatTag/vw:Time"), "1625203998");
    EXPECT_EQ(floats.Text("//vw:FloatTag/vw:Value"), "0.100000001");
    ExpectSchemaValid(floats);

    RecordingPeer dieselPeer;
    soap->SetEndpoint(dieselPeer.Url().c_str());
    dieselPeer.AnswerSoap("<vw:AddDieselDataListResponse><vw:AddDieselDataListResult>true"
                          "</vw:AddDieselDataListResult></vw:AddDieselDataListResponse>");
    CommonData::DieselData diesel;
    diesel.Time = MakeDateTime(2024, 3, 15);
    diesel.Number = 2;
    diesel.FuelLevel = -5;
    diesel.Thermopairs[0] = 700;
    EXPECT_TRUE(db->AddDieselDataList(9, {diesel}));
    auto requests = dieselPeer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    XmlView message(HttpBody(requests[0]));
    const std::string item = "//vw:disList/vw:DieselData";
    EXPECT_EQ(message.Children(item),
              Qualified({"Time", "Number", "State", "DRT", "WorkTime", "RefrigTemp", "OilPress", "OilTemp", "AirTemp",
                         "FuelLevel", "Thermopairs"}));
    EXPECT_EQ(message.Text(item + "/vw:FuelLevel"), "-5");
    EXPECT_EQ(message.Text(item + "/vw:Thermopairs"), "");
    EXPECT_EQ(message.Children(item + "/vw:Thermopairs"), std::vector<std::string>());
    ExpectSchemaValid(message);
    // Empty, in the service's namespace declared as its own default.
    const std::string body = HttpBody(requests[0]);
    EXPECT_NE(body.find(std::string("<Thermopairs xmlns=\"") + kServiceNamespace + "\"/></vw:DieselData>"),
              std::string::npos)
        << body;
    EXPECT_EQ(body.find("Thermopairs>"), std::string::npos) << body;
}

// Every record kind as the client writes it: a table of the item's elements
// in order, each with its text.
TEST_F(SoapPeerTest, EveryRecordKindAsWritten)
{
    using Fields = std::vector<std::pair<const char*, const char*>>;
    struct Case {
        const char* operation;
        std::string item;  // the record's element in the request
        std::function<bool(Vaultra::IDatabase&)> send;
        Fields fields;
    };
    const CommonData::DateTime time = MakeDateTime(2024, 3, 15, 10, 20, 30, 999);
    const char* const word = "1625203998";
    const std::vector<Case> cases = {
        {"AddGPSDataList",
         "//vw:gpsList/vw:GPSData",
         [&](Vaultra::IDatabase& db) {
             CommonData::GPSData record;
             record.Time = time;
             record.Speed = -3;
             record.Direction = 44;
             record.Longitude = -179.5f;
             record.Latitude = 0.25f;
             return db.AddGPSDataList(9, {record});
         },
         {{"Time", word}, {"Speed", "-3"}, {"Direction", "44"}, {"Longitude", "-179.5"}, {"Latitude", "0.25"}}},
        {"AddSysDataList",
         "//vw:sysList/vw:SysData",
         [&](Vaultra::IDatabase& db) {
             CommonData::SysData record;
             record.Time = time;
             record.Type = static_cast<int8_t>(250);
             record.cData = static_cast<int8_t>(128);
             record.nData = -7;
             record.fData = 2.5f;
             return db.AddSysDataList(9, {record});
         },
         {{"Time", word}, {"Type", "250"}, {"cData", "128"}, {"nData", "-7"}, {"fData", "2.5"}}},
        {"AddDieselDataList",
         "//vw:disList/vw:DieselData",
         [&](Vaultra::IDatabase& db) {
             CommonData::DieselData record;
             record.Time = time;
             record.Number = 2;
             record.State = 3;
             record.DRT = 123456;
             record.WorkTime = 654321;
             record.RefrigTemp = static_cast<int8_t>(200);
             record.OilPress = 11;
             record.OilTemp = 12;
             record.AirTemp = static_cast<int8_t>(-13);
             record.FuelLevel = -5;
             record.Thermopairs[2] = 700;
             return db.AddDieselDataList(9, {record});
         },
         {{"Time", word},
          {"Number", "2"},
          {"State", "3"},
          {"DRT", "123456"},
          {"WorkTime", "654321"},
          {"RefrigTemp", "200"},
          {"OilPress", "11"},
          {"OilTemp", "12"},
          {"AirTemp", "243"},
          {"FuelLevel", "-5"},
          {"Thermopairs", ""}}},
        {"AddBitTagList",
         "//vw:tagList/vw:BitTag",
         [&](Vaultra::IDatabase& db) {
             CommonData::BitTag record;
             record.Time = time;
             record.Number = 3;
             record.Value = true;
             return db.AddBitTagList(9, {record});
         },
         {{"Time", word}, {"Number", "3"}, {"Value", "1"}}},
        {"AddByteTagList",
         "//vw:tagList/vw:ByteTag",
         [&](Vaultra::IDatabase& db) {
             CommonData::ByteTag record;
             record.Time = time;
             record.Number = 4;
             record.Value = static_cast<int8_t>(255);
             return db.AddByteTagList(9, {record});
         },
         {{"Time", word}, {"Number", "4"}, {"Value", "255"}}},
        {"AddIntTagList",
         "//vw:tagList/vw:IntTag",
         [&](Vaultra::IDatabase& db) {
             CommonData::IntTag record;
             record.Time = time;
             record.Number = 5;
             record.Value = -2147483647 - 1;
             return db.AddIntTagList(9, {record});
         },
         {{"Time", word}, {"Number", "5"}, {"Value", "-2147483648"}}},
        {"AddFloatTagList",
         "//vw:tagList/vw:FloatTag",
         [&](Vaultra::IDatabase& db) {
             CommonData::FloatTag record;
             record.Time = time;
             record.Number = 6;
             record.Value = -0.125f;
             return db.AddFloatTagList(9, {record});
         },
         {{"Time", word}, {"Number", "6"}, {"Value", "-0.125"}}},
        {"AddDevice",
         "//vw:AddDevice/vw:dev",
         [&](Vaultra::IDatabase& db) {
             CommonData::Device device;
             device.SN = 7;
             device.Name = "\xD2\xF0\xE0\xEA\xF2\xEE\xF0";  // "Трактор"
             device.Notes = "\xB9 5";                       // "№ 5"
             device.COMPort = "COM12";
             device.BaudRate = 115200;
             device.CardCode = 77;
             return db.AddDevice(device);
         },
         {{"SN", "7"}, {"Name", "Трактор"}, {"Notes", "№ 5"}, {"COMport", "COM12"}, {"BaudRate", "115200"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        RecordingPeer service;
        service.AnswerSoap(std::string("<vw:") + c.operation + "Response><vw:" + c.operation +
                           "Result>true</vw:" + c.operation + "Result></vw:" + c.operation + "Response>");
        soap->SetEndpoint(service.Url().c_str());
        EXPECT_TRUE(c.send(*db)) << Log();
        auto requests = service.Requests();
        ASSERT_EQ(requests.size(), 1u);
        XmlView message(HttpBody(requests[0]));
        std::vector<std::string> names;
        for (const auto& field : c.fields)
            names.push_back(kNs + field.first);
        EXPECT_EQ(message.Count(c.item), 1);
        EXPECT_EQ(message.Children(c.item), names);
        for (const auto& field : c.fields)
            EXPECT_EQ(message.Text(c.item + "/vw:" + field.first), field.second) << field.first;
        ExpectSchemaValid(message);
    }
}

// Every record kind as the client reads it: a reply with a value of its own
// in each element, and the record's fields that take them.
TEST_F(SoapPeerTest, EveryRecordKindAsRead)
{
    struct Case {
        const char* operation;
        std::string items;  // inside the list element
        std::function<void(Vaultra::IDatabase&)> check;
    };
    const CommonData::DateTime time = MakeDateTime(2024, 3, 15, 10, 20, 30);
    const std::string word = "<vw:Time>1625203998</vw:Time>";
    Vaultra::IDatabase::Collisions collisions;
    const std::vector<Case> cases = {
        {"GetGPSDataList",
         "<vw:gpsList><vw:GPSData>" + word +
             "<vw:Speed>-3</vw:Speed><vw:Direction>200</vw:Direction><vw:Longitude>-179.5</vw:Longitude>"
             "<vw:Latitude>0.25</vw:Latitude></vw:GPSData></vw:gpsList>",
         [&](Vaultra::IDatabase& db) {
             std::vector<CommonData::GPSData> records;
             ASSERT_TRUE(db.GetGPSDataList(9, records, nullptr, nullptr, false, collisions));
             ASSERT_EQ(records.size(), 1u);
             EXPECT_EQ(records[0].Time, time);
             EXPECT_EQ(records[0].Speed, -3);
             EXPECT_EQ(static_cast<uint8_t>(records[0].Direction), 200);
             EXPECT_EQ(records[0].Longitude, -179.5f);
             EXPECT_EQ(records[0].Latitude, 0.25f);
         }},
        {"GetSysDataList",
         "<vw:sysList><vw:SysData>" + word +
             "<vw:Type>250</vw:Type><vw:cData>128</vw:cData><vw:nData>-7</vw:nData><vw:fData>2.5</vw:fData>"
             "</vw:SysData></vw:sysList>",
         [&](Vaultra::IDatabase& db) {
             std::vector<CommonData::SysData> records;
             ASSERT_TRUE(db.GetSysDataList(9, records, nullptr, nullptr, false, collisions));
             ASSERT_EQ(records.size(), 1u);
             EXPECT_EQ(records[0].Time, time);
             EXPECT_EQ(static_cast<uint8_t>(records[0].Type), 250);
             EXPECT_EQ(static_cast<uint8_t>(records[0].cData), 128);
             EXPECT_EQ(records[0].nData, -7);
             EXPECT_EQ(records[0].fData, 2.5f);
         }},
        {"GetDieselDataList",
         "<vw:disList><vw:DieselData>" + word +
             "<vw:Number>2</vw:Number><vw:State>3</vw:State><vw:DRT>123456</vw:DRT><vw:WorkTime>654321</vw:WorkTime>"
             "<vw:RefrigTemp>200</vw:RefrigTemp><vw:OilPress>11</vw:OilPress><vw:OilTemp>12</vw:OilTemp>"
             "<vw:AirTemp>243</vw:AirTemp><vw:FuelLevel>70000</vw:FuelLevel>"
             "<vw:Thermopairs><vw:short>5</vw:short></vw:Thermopairs></vw:DieselData></vw:disList>",
         [&](Vaultra::IDatabase& db) {
             std::vector<CommonData::DieselData> records;
             ASSERT_TRUE(db.GetDieselDataList(9, 2, records, nullptr, nullptr, false, collisions));
             ASSERT_EQ(records.size(), 1u);
             const CommonData::DieselData& record = records[0];
             EXPECT_EQ(record.Time, time);
             EXPECT_EQ(record.Number, 2);
             EXPECT_EQ(record.State, 3);
             EXPECT_EQ(record.DRT, 123456);
             EXPECT_EQ(record.WorkTime, 654321);
             EXPECT_EQ(static_cast<uint8_t>(record.RefrigTemp), 200);
             EXPECT_EQ(record.OilPress, 11);
             EXPECT_EQ(record.OilTemp, 12);
             EXPECT_EQ(record.AirTemp, -13);
             EXPECT_EQ(record.FuelLevel, 4464);
             for (int16_t value : record.Thermopairs)
                 EXPECT_EQ(value, 0);
         }},
        {"GetBitTagList",
         "<vw:tagList><vw:BitTag>" + word + "<vw:Number>3</vw:Number><vw:Value>2</vw:Value></vw:BitTag></vw:tagList>",
         [&](Vaultra::IDatabase& db) {
             std::vector<CommonData::BitTag> records;
             ASSERT_TRUE(db.GetBitTagList(9, 3, records, nullptr, nullptr, false, collisions));
             ASSERT_EQ(records.size(), 1u);
             EXPECT_EQ(records[0].Time, time);
             EXPECT_EQ(records[0].Number, 3);
             EXPECT_TRUE(records[0].Value);
         }},
        {"GetByteTagList",
         "<vw:tagList><vw:ByteTag>" + word +
             "<vw:Number>4</vw:Number><vw:Value>255</vw:Value></vw:ByteTag></vw:tagList>",
         [&](Vaultra::IDatabase& db) {
             std::vector<CommonData::ByteTag> records;
             ASSERT_TRUE(db.GetByteTagList(9, 4, records, nullptr, nullptr, false, collisions));
             ASSERT_EQ(records.size(), 1u);
             EXPECT_EQ(records[0].Time, time);
             EXPECT_EQ(records[0].Number, 4);
             EXPECT_EQ(static_cast<uint8_t>(records[0].Value), 255);
         }},
        {"GetIntTagList",
         "<vw:tagList><vw:IntTag>" + word +
             "<vw:Number>5</vw:Number><vw:Value>-2147483648</vw:Value></vw:IntTag></vw:tagList>",
         [&](Vaultra::IDatabase& db) {
             std::vector<CommonData::IntTag> records;
             ASSERT_TRUE(db.GetIntTagList(9, 5, records, nullptr, nullptr, false, collisions));
             ASSERT_EQ(records.size(), 1u);
             EXPECT_EQ(records[0].Time, time);
             EXPECT_EQ(records[0].Number, 5);
             EXPECT_EQ(records[0].Value, -2147483647 - 1);
         }},
        {"GetFloatTagList",
         "<vw:tagList><vw:FloatTag>" + word +
             "<vw:Number>6</vw:Number><vw:Value>-0.125</vw:Value></vw:FloatTag></vw:tagList>",
         [&](Vaultra::IDatabase& db) {
             std::vector<CommonData::FloatTag> records;
             ASSERT_TRUE(db.GetFloatTagList(9, 6, records, nullptr, nullptr, false, collisions));
             ASSERT_EQ(records.size(), 1u);
             EXPECT_EQ(records[0].Time, time);
             EXPECT_EQ(records[0].Number, 6);
             EXPECT_EQ(records[0].Value, -0.125f);
         }},
        {"GetDeviceList",
         "<vw:devList><vw:Device><vw:SN>7</vw:SN><vw:Name>Трактор</vw:Name><vw:Notes>№ 5</vw:Notes>"
         "<vw:COMport>COM12</vw:COMport><vw:BaudRate>115200</vw:BaudRate></vw:Device></vw:devList>",
         [&](Vaultra::IDatabase& db) {
             std::vector<CommonData::Device> devices;
             ASSERT_TRUE(db.GetDeviceList(devices));
             ASSERT_EQ(devices.size(), 1u);
             EXPECT_EQ(devices[0].SN, 7);
             EXPECT_EQ(devices[0].Name, "\xD2\xF0\xE0\xEA\xF2\xEE\xF0");
             EXPECT_EQ(devices[0].Notes, "\xB9 5");
             EXPECT_EQ(devices[0].COMPort, "COM12");
             EXPECT_EQ(devices[0].BaudRate, 115200);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        RecordingPeer service;
        const std::string response = std::string(c.operation) + "Response";
        service.AnswerSoap("<vw:" + response + "><vw:" + c.operation + "Result>true</vw:" + c.operation + "Result>" +
                           c.items + "</vw:" + response + ">");
        soap->SetEndpoint(service.Url().c_str());
        c.check(*db);
    }
}

// Without bounds no filter; with both, their fields; with one, the filter
// stays on and the open side is the edge of the time word's range.
TEST_F(SoapPeerTest, ReaderFilters)
{
    struct Case {
        const char* name;
        bool begin;
        bool end;
        const char* useFilter;
        std::vector<std::string> beginFields;
        std::vector<std::string> endFields;
    };
    const std::vector<std::string> zeros = {"0", "0", "0", "0", "0", "0"};
    const std::vector<Case> cases = {
        {"none", false, false, "false", zeros, zeros},
        {"both", true, true, "true", {"2024", "3", "15", "10", "20", "30"}, {"2024", "4", "1", "0", "0", "5"}},
        {"begin only", true, false, "true", {"2024", "3", "15", "10", "20", "30"}, {"2063", "12", "31", "23", "59", "59"}},
        {"end only", false, true, "true", {"2000", "1", "1", "0", "0", "0"}, {"2024", "4", "1", "0", "0", "5"}},
    };
    peer.AnswerSoap("<vw:GetBitTagListResponse><vw:GetBitTagListResult>true</vw:GetBitTagListResult>"
                    "</vw:GetBitTagListResponse>");
    const CommonData::DateTime begin = MakeDateTime(2024, 3, 15, 10, 20, 30, 999);
    const CommonData::DateTime end = MakeDateTime(2024, 4, 1, 0, 0, 5);
    for (const Case& c : cases) {
        std::vector<CommonData::BitTag> records;
        Vaultra::IDatabase::Collisions collisions;
        EXPECT_TRUE(db->GetBitTagList(7, 5, records, c.begin ? &begin : nullptr, c.end ? &end : nullptr, false,
                                      collisions));
        XmlView message(HttpBody(peer.Requests().back()));
        SCOPED_TRACE(c.name);
        EXPECT_EQ(message.Children("//vw:GetBitTagList"), Qualified({"SN", "Num", "useFilter", "beginDt", "endDt"}));
        EXPECT_EQ(message.Text("//vw:GetBitTagList/vw:SN"), "7");
        EXPECT_EQ(message.Text("//vw:GetBitTagList/vw:Num"), "5");
        EXPECT_EQ(message.Text("//vw:GetBitTagList/vw:useFilter"), c.useFilter);
        const char* fields[] = {"year", "month", "day", "hour", "min", "sec"};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(message.Text(std::string("//vw:beginDt/vw:") + fields[i]), c.beginFields[i]) << fields[i];
            EXPECT_EQ(message.Text(std::string("//vw:endDt/vw:") + fields[i]), c.endFields[i]) << fields[i];
        }
        ExpectSchemaValid(message);
    }
}

TEST_F(SoapPeerTest, RepliesAreReadByNameInAnyOrder)
{
    peer.AnswerSoap("<vw:GetGPSDataListResponse><vw:GetGPSDataListResult>true</vw:GetGPSDataListResult>"
                    "<vw:gpsList><vw:GPSData><vw:Direction>200</vw:Direction><vw:Time>21787145</vw:Time>"
                    "<vw:Speed>3</vw:Speed><vw:Longitude>1.5</vw:Longitude><vw:Latitude>2.5</vw:Latitude>"
                    "</vw:GPSData></vw:gpsList></vw:GetGPSDataListResponse>");
    std::vector<CommonData::GPSData> records;
    Vaultra::IDatabase::Collisions collisions;
    ASSERT_TRUE(db->GetGPSDataList(1, records, nullptr, nullptr, false, collisions));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Time, MakeDateTime(2000, 5, 6, 7, 8, 9));
    EXPECT_EQ(records[0].Time.msecond, 0);
    EXPECT_EQ(static_cast<uint8_t>(records[0].Direction), 200);
    EXPECT_EQ(records[0].Speed, 3);

    RecordingPeer devices;
    soap->SetEndpoint(devices.Url().c_str());
    devices.AnswerSoap("<vw:GetDeviceListResponse><vw:devList><vw:Device><vw:BaudRate>9600</vw:BaudRate><Extra/>"
                       "<vw:Name>Трактор</vw:Name><vw:SN>42</vw:SN></vw:Device></vw:devList>"
                       "<vw:GetDeviceListResult>true</vw:GetDeviceListResult></vw:GetDeviceListResponse>");
    std::vector<CommonData::Device> list;
    ASSERT_TRUE(db->GetDeviceList(list)) << Log();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].SN, 42);
    EXPECT_EQ(list[0].Name, "\xD2\xF0\xE0\xEA\xF2\xEE\xF0");
    EXPECT_EQ(list[0].Notes, "");
    EXPECT_EQ(list[0].BaudRate, 9600);
    EXPECT_FALSE(list[0].ClearDevAfterRead);
    EXPECT_EQ(list[0].CardCode, 0);
    EXPECT_EQ(list[0].Group, "");
}

TEST_F(SoapPeerTest, ValuesWithAFalseResult)
{
    peer.AnswerSoap("<vw:GetRowCountResponse><vw:GetRowCountResult>false</vw:GetRowCountResult>"
                    "<vw:value>17</vw:value></vw:GetRowCountResponse>");
    EXPECT_EQ(db->GetRowCount(tabGPS, 1, 0), 17);
    EXPECT_EQ(XmlView(OnlyRequestBody()).Text("//vw:GetRowCount/vw:type"), "tGPS");

    RecordingPeer frames;
    soap->SetEndpoint(frames.Url().c_str());
    frames.AnswerSoap("<vw:GetFramePtrResponse><vw:GetFramePtrResult>false</vw:GetFramePtrResult>"
                      "<vw:value>17</vw:value></vw:GetFramePtrResponse>");
    int value = -1;
    EXPECT_FALSE(db->GetFramePtr(3, value)) << "a read the service says failed is no value";
    EXPECT_EQ(value, -1);
    EXPECT_NE(Log().find("Невозможно прочитать указатель фрейма устройства: 3"), std::string::npos) << Log();
}

// The transaction steps reach the log as readable text.
TEST_F(SoapPeerTest, TransactionStepsAreTraced)
{
    peer.AnswerSoap("<vw:StartTransactionResponse/>");
    db->StartTransaction();
    db->RollbackTransaction();
    EXPECT_NE(Log().find("Старт транзакции"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Откат транзакции"), std::string::npos) << Log();
}

// A start and a commit that the service answers with a fault: each says so,
// each is followed by a rollback (the service may have acted before its reply
// failed), and the instance is free again for other threads.
TEST_F(SoapPeerTest, TransactionStepsThatFailAreReported)
{
    const std::string fault =
        "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>refused</faultstring></soap:Fault>";
    const std::string rowCount =
        "<vw:GetRowCountResponse><vw:GetRowCountResult>true</vw:GetRowCountResult><vw:value>1</vw:value>"
        "</vw:GetRowCountResponse>";
    peer.AnswerSoap(fault, 500);
    peer.AnswerSoap("<vw:RollbackTransactionResponse/>");
    peer.AnswerSoap(rowCount);
    peer.AnswerSoap("<vw:StartTransactionResponse/>");
    peer.AnswerSoap(fault, 500);
    peer.AnswerSoap("<vw:RollbackTransactionResponse/>");
    peer.AnswerSoap(rowCount);
    auto otherThreadGetsThrough = [&] {
        return OtherThreadGetsThrough([&] { db->GetRowCount(tabGPS, 1, 0); }, [&] { db->RollbackTransaction(); });
    };

    EXPECT_FALSE(db->StartTransaction());
    EXPECT_TRUE(otherThreadGetsThrough());
    EXPECT_TRUE(db->StartTransaction());
    EXPECT_FALSE(db->CommitTransaction());
    EXPECT_TRUE(otherThreadGetsThrough());

    std::vector<std::string> steps;
    for (const std::string& request : peer.Requests())
        for (const std::string& element : XmlView(HttpBody(request)).Children("/soap:Envelope/soap:Body"))
            steps.push_back(element);
    EXPECT_EQ(steps, Qualified({"StartTransaction", "RollbackTransaction", "GetRowCount", "StartTransaction",
                                "CommitTransaction", "RollbackTransaction", "GetRowCount"}));
    EXPECT_NE(Log().find("Невозможно начать транзакцию"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Невозможно применить транзакцию"), std::string::npos) << Log();
}

// A rollback that goes unanswered may not have ended the service's
// transaction: it is sent again before the next call, and a call whose
// rollback still goes unanswered (nothing comes back, nothing readable, or an
// HTTP error status without a SOAP Fault, as a gateway in front of the
// service or a server that never passed it on answers) is not sent at all. A
// SOAP Fault is the service's answer: it holds no transaction of ours, and
// the call goes out.
TEST_F(SoapPeerTest, AnOwedRollbackIsSettledByEveryAnswerOfTheService)
{
    const std::string fault =
        "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>refused</faultstring></soap:Fault>";
    const std::string rowCount =
        "<vw:GetRowCountResponse><vw:GetRowCountResult>true</vw:GetRowCountResult><vw:value>1</vw:value>"
        "</vw:GetRowCountResponse>";
    struct Case {
        const char* name;
        CannedReply resent;  // the reply to the rollback sent again
        bool settles;
    };
    const Case cases[] = {
        {"lost again", {CannedReply::Kind::Send, ""}, false},
        {"not readable", {CannedReply::Kind::Send, HttpReply("this is no envelope")}, false},
        {"a fault", {CannedReply::Kind::Send, SoapReply(fault, 500)}, true},
        {"a fault with success status", {CannedReply::Kind::Send, SoapReply(fault)}, true},
        {"a fault of the caller",
         {CannedReply::Kind::Send,
          SoapReply("<soap:Fault><faultcode>soap:Client</faultcode><faultstring>no</faultstring></soap:Fault>", 500)},
         true},
        {"a gateway's 502", {CannedReply::Kind::Send, HttpReply("<html>Bad Gateway</html>", 502)}, false},
        {"a gateway's 503", {CannedReply::Kind::Send, HttpReply("busy", 503)}, false},
        {"a gateway's 504", {CannedReply::Kind::Send, HttpReply("<html>Gateway Timeout</html>", 504)}, false},
        {"a 500 page", {CannedReply::Kind::Send, HttpReply("<html>Internal Server Error</html>", 500)}, false},
        {"a 404 page", {CannedReply::Kind::Send, HttpReply("<html>Not Found</html>", 404)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPeer service;
        soap->SetEndpoint(service.Url().c_str());
        service.AnswerSoap("<vw:StartTransactionResponse/>");
        service.AnswerSoap(fault, 500);
        service.Answer({CannedReply::Kind::Send, ""});
        service.Answer(c.resent);
        if (!c.settles)
            service.AnswerSoap("<vw:RollbackTransactionResponse/>");
        service.AnswerSoap(rowCount);

        ASSERT_TRUE(db->StartTransaction());
        EXPECT_FALSE(db->CommitTransaction());
        EXPECT_EQ(db->GetRowCount(tabGPS, 1, 0), c.settles ? 1 : 0);
        if (!c.settles) {
            EXPECT_EQ(db->GetRowCount(tabGPS, 1, 0), 1) << "once the rollback is answered";
        }

        std::vector<std::string> steps;
        for (const std::string& request : service.Requests())
            for (const std::string& element : XmlView(HttpBody(request)).Children("/soap:Envelope/soap:Body"))
                steps.push_back(element);
        std::vector<std::string> expected =
            Qualified({"StartTransaction", "CommitTransaction", "RollbackTransaction", "RollbackTransaction"});
        if (!c.settles)
            expected.push_back(kNs + "RollbackTransaction");
        expected.push_back(kNs + "GetRowCount");
        EXPECT_EQ(steps, expected);
    }
    EXPECT_NE(Log().find("Невозможно откатить транзакцию: сервис не ответил"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Транзакция сервиса не завершена, запрос не отправлен"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Сервис отклонил откат транзакции: открытой транзакции у сервиса нет"), std::string::npos)
        << Log();
}

// DBVersion travels as "tDBVersion"; the object-group table has no literal
// and is never sent.
TEST_F(SoapPeerTest, TableSelectors)
{
    peer.AnswerSoap("<vw:TableDataExistResponse><vw:TableDataExistResult>false</vw:TableDataExistResult>"
                    "</vw:TableDataExistResponse>");
    EXPECT_FALSE(db->TableDataExist(tabDBVersion, 1, 0, 0));
    EXPECT_EQ(XmlView(OnlyRequestBody()).Text("//vw:TableDataExist/vw:type"), "tDBVersion");
    EXPECT_NE(Log().find("Невозможна проверка наличия данных таблицы: DBVersion, устройства: 1"), std::string::npos);

    EXPECT_FALSE(db->TableDataExist(tabObjectGroup, 1, 0, 0));
    EXPECT_EQ(db->GetRowCount(tabObjectGroup, 1, 0), 0);
    EXPECT_FALSE(db->ClearTable(tabObjectGroup, 1, 0, 0, nullptr, nullptr));
    EXPECT_EQ(peer.Requests().size(), 1u);
}

// A reply that claims success but lacks what the operation reads.
TEST_F(SoapPeerTest, SuccessWithoutItsRecord)
{
    peer.AnswerSoap("<vw:GetDeviceResponse><vw:GetDeviceResult>true</vw:GetDeviceResult></vw:GetDeviceResponse>");
    CommonData::Device device;
    device.SN = 5;
    device.Name = "kept";
    EXPECT_FALSE(db->GetDevice(device));
    EXPECT_EQ(device.Name, "kept");

    RecordingPeer more;
    soap->SetEndpoint(more.Url().c_str());
    more.AnswerSoap("<vw:GetCurrentGPSDataResponse><vw:GetCurrentGPSDataResult>true</vw:GetCurrentGPSDataResult>"
                    "</vw:GetCurrentGPSDataResponse>");
    CommonData::GPSData gps;
    gps.Speed = 9;
    EXPECT_FALSE(db->GetCurrentGPSData(1, gps));
    EXPECT_EQ(gps.Speed, 9);

    RecordingPeer range;
    soap->SetEndpoint(range.Url().c_str());
    range.AnswerSoap("<vw:GetDataTimeRangeResponse><vw:GetDataTimeRangeResult>true</vw:GetDataTimeRangeResult>"
                     "<vw:dtBegin><vw:year>2024</vw:year></vw:dtBegin></vw:GetDataTimeRangeResponse>");
    CommonData::DateTime begin, end;
    EXPECT_FALSE(db->GetDataTimeRange(1, tabGPS, &begin, &end));
    EXPECT_EQ(begin.year, 0);

    RecordingPeer list;
    soap->SetEndpoint(list.Url().c_str());
    list.AnswerSoap("<vw:GetSysDataListResponse><vw:GetSysDataListResult>true</vw:GetSysDataListResult>"
                    "</vw:GetSysDataListResponse>");
    std::vector<CommonData::SysData> records(3);
    Vaultra::IDatabase::Collisions collisions;
    EXPECT_TRUE(db->GetSysDataList(1, records, nullptr, nullptr, false, collisions));
    EXPECT_TRUE(records.empty());
}
