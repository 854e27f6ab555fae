// What the SOAP client and its factory do when the service is missing, fails
// or misbehaves: a failure result and its trace, never a crash or unbounded
// memory. Limits are made small so that exceeding them costs nothing.

#include <gtest/gtest.h>

#include "SoapTestFixture.h"
#include "database/DatabaseFactory.h"

using namespace TestSupport;
using Vaultra::DatabaseFactory;

namespace {

const char* const kGetDeviceFalse =
    "<vw:GetDeviceResponse><vw:GetDeviceResult>false</vw:GetDeviceResult></vw:GetDeviceResponse>";

const char* const kFault =
    "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>broken</faultstring></soap:Fault>";

std::string GpsListReply(int items)
{
    std::string list;
    for (int i = 0; i < items; ++i)
        list += "<vw:GPSData><vw:Time>1</vw:Time><vw:Speed>2</vw:Speed></vw:GPSData>";
    return "<vw:GetGPSDataListResponse><vw:GetGPSDataListResult>true</vw:GetGPSDataListResult><vw:gpsList>" + list +
           "</vw:gpsList></vw:GetGPSDataListResponse>";
}

}  // namespace

class SoapFactoryTest : public SoapPeerTest {};

TEST_F(SoapFactoryTest, OneInstancePerUrlUntilItDisconnects)
{
    peer.AnswerSoap(kGetDeviceFalse);  // a false result still answers
    const std::string url = peer.Url();
    Vaultra::IDatabase* first = DatabaseFactory::CreateSOAPInstance(url.c_str());
    ASSERT_NE(first, nullptr) << Log();
    EXPECT_FALSE(first->IsConnected());
    EXPECT_EQ(first->AddRef(), 2);  // the registry's and this one
    first->Release();
    EXPECT_EQ(DatabaseFactory::CreateSOAPInstance(url.c_str()), first);
    EXPECT_EQ(peer.Requests().size(), 1u);

    std::string upper = url;
    upper.replace(0, 4, "HTTP");
    Vaultra::IDatabase* other = DatabaseFactory::CreateSOAPInstance(upper.c_str());
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, first);

    first->Disconnect();
    Vaultra::IDatabase* fresh = DatabaseFactory::CreateSOAPInstance(url.c_str());
    EXPECT_NE(fresh, nullptr);
    EXPECT_NE(fresh, first);
    // The old instance's close does not remove the new one.
    first->Disconnect();
    EXPECT_EQ(DatabaseFactory::CreateSOAPInstance(url.c_str()), fresh);
    fresh->Disconnect();
    other->Disconnect();
}

// gSOAP would write a request for an empty endpoint to standard output.
TEST_F(SoapFactoryTest, OnlyWebUrlsAreTried)
{
    for (const char* url : {"", "ftp://127.0.0.1/x", "unix:/tmp/x", "127.0.0.1:80"}) {
        EXPECT_EQ(DatabaseFactory::CreateSOAPInstance(url), nullptr) << url;
        EXPECT_EQ(peer.Requests().size(), 0u) << url;
    }
    EXPECT_EQ(DatabaseFactory::CreateSOAPInstance(nullptr), nullptr);
}

TEST_F(SoapFactoryTest, UnreachableOrFailingServiceGivesNull)
{
    EXPECT_EQ(DatabaseFactory::CreateSOAPInstance("http://127.0.0.1:1/x"), nullptr);
    EXPECT_NE(Log().find("Проверка связи с базой данных http://127.0.0.1:1/x"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Ошибка пакета SOAP"), std::string::npos);

    peer.AnswerSoap(kFault, 500);
    EXPECT_EQ(DatabaseFactory::CreateSOAPInstance(peer.Url().c_str()), nullptr);
    EXPECT_NE(Log().find("Невозможно связаться с базой данных " + peer.Url()), std::string::npos) << Log();
}

TEST_F(SoapFactoryTest, TracedUrlsDropTheirCredentials)
{
    peer.AnswerSoap(kFault, 500);
    const std::string url = "http://user:secret@127.0.0.1:" + std::to_string(peer.Port()) + "/x";
    EXPECT_EQ(DatabaseFactory::CreateSOAPInstance(url.c_str()), nullptr);
    EXPECT_NE(Log().find("Проверка связи с базой данных http://127.0.0.1:"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("secret"), std::string::npos) << Log();
}

// Each broken reply: the call fails with the runtime's error traced, the
// output stays empty, and the instance keeps working afterwards.
TEST_F(SoapPeerTest, BrokenRepliesFailCleanly)
{
    Vaultra::Soap::SoapLimits limits;
    limits.maxItemsPerArray = 3;
    limits.maxReplyBytes = 4096;
    limits.receiveTimeout = std::chrono::milliseconds(300);
    soap->SetLimits(limits);

    struct Case {
        const char* name;
        CannedReply reply;
    };
    const std::string cut = SoapReply(GpsListReply(1));
    const std::vector<Case> cases = {
        {"cut envelope", {CannedReply::Kind::Send, HttpReply(HttpBody(cut).substr(0, HttpBody(cut).size() - 40))}},
        {"not XML", {CannedReply::Kind::Send, HttpReply("this is no envelope")}},
        {"beyond the size bound", {CannedReply::Kind::Send, SoapReply(GpsListReply(3) + std::string(5000, ' '))}},
        {"more items than the limit", {CannedReply::Kind::Send, SoapReply(GpsListReply(4))}},
        {"closed mid-reply", {CannedReply::Kind::CloseMidReply, SoapReply(GpsListReply(2))}},
        {"never answers", {CannedReply::Kind::Hang, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPeer broken;
        broken.Answer(c.reply);
        soap->SetEndpoint(broken.Url().c_str());
        std::vector<CommonData::GPSData> records(2);
        Vaultra::IDatabase::Collisions collisions;
        EXPECT_FALSE(db->GetGPSDataList(1, records, nullptr, nullptr, false, collisions));
        EXPECT_TRUE(records.empty());
    }
    EXPECT_NE(Log().find("Ошибка SOAP, код: "), std::string::npos) << Log();

    peer.AnswerSoap(GpsListReply(3));
    soap->SetEndpoint(peer.Url().c_str());
    std::vector<CommonData::GPSData> records;
    Vaultra::IDatabase::Collisions collisions;
    EXPECT_TRUE(db->GetGPSDataList(1, records, nullptr, nullptr, false, collisions));
    EXPECT_EQ(records.size(), 3u);
}

TEST_F(SoapPeerTest, ConnectTimeoutIsBounded)
{
    // A non-routable address: the connection attempt itself hangs.
    Vaultra::Soap::SoapLimits limits;
    limits.connectTimeout = std::chrono::milliseconds(200);
    soap->SetLimits(limits);
    soap->SetEndpoint("http://10.255.255.1:81/x");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(db->CheckConnection("", "", "", ""));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
