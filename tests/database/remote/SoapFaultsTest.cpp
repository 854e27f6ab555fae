// What the SOAP client and its factory do when the service is missing, fails
// or misbehaves: a failure result and its trace, never a crash or unbounded
// memory. Limits are made small so that exceeding them costs nothing.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "SoapTestFixture.h"
#include "database/DatabaseFactory.h"
#include "tests/support/LoopbackListener.h"

using namespace TestSupport;
using Vaultra::DatabaseFactory;

namespace {

const char* const kGetDeviceFalse =
    "<vw:GetDeviceResponse><vw:GetDeviceResult>false</vw:GetDeviceResult></vw:GetDeviceResponse>";

const char* const kFault =
    "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>broken</faultstring></soap:Fault>";

// A listening socket on loopback whose accept queue is full: the kernel drops
// the SYN of any further connect, which then waits for an answer that never
// comes.
class FullBacklog {
public:
    FullBacklog()
    {
        listener_ = TestSupport::ListenOnLoopback(0, port_);
        if (listener_ < 0)
            throw std::runtime_error("cannot listen on loopback");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port_));
        // Connections nobody accepts, until one of them is left unanswered.
        for (;;) {
            int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            fillers_.push_back(filler);
            connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
            pollfd waiting{filler, POLLOUT, 0};
            if (poll(&waiting, 1, 200) == 0)
                break;
            if (fillers_.size() > 16)
                throw std::runtime_error("the accept queue does not fill");
        }
    }
    ~FullBacklog()
    {
        for (int filler : fillers_)
            close(filler);
        close(listener_);
    }
    FullBacklog(const FullBacklog&) = delete;
    FullBacklog& operator=(const FullBacklog&) = delete;

    int Port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

std::string GpsListReply(int items)
{
    std::string list;
    for (int i = 0; i < items; ++i)
        list += "<vw:GPSData><vw:Time>1</vw:Time><vw:Speed>2</vw:Speed></vw:GPSData>";
    return "<vw:GetGPSDataListResponse><vw:GetGPSDataListResult>true</vw:GetGPSDataListResult><vw:gpsList>" + list +
           "</vw:gpsList></vw:GetGPSDataListResponse>";
}

// The time a failing call took: at least `limit`, and less than `limit` plus
// `room` for a busy machine, where without the bound it would take longer.
void ExpectBoundedBy(std::chrono::steady_clock::duration took, std::chrono::milliseconds limit,
                     std::chrono::milliseconds room)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    EXPECT_GE(ms, limit.count());
    EXPECT_LT(ms, (limit + room).count());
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
    FullBacklog unanswered;
    const auto limit = std::chrono::milliseconds(300);
    Vaultra::Soap::SoapLimits limits;
    limits.connectTimeout = limit;
    soap->SetLimits(limits);
    soap->SetEndpoint(("http://127.0.0.1:" + std::to_string(unanswered.Port()) + "/x").c_str());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(db->CheckConnection("", "", "", ""));
    // Without the bound the connect takes the default ten seconds.
    ExpectBoundedBy(std::chrono::steady_clock::now() - start, limit, std::chrono::seconds(5));
    EXPECT_TRUE(peer.Requests().empty());
}

// A reply that keeps coming, a byte every 10 ms, never falls silent: the
// bound on the whole reply ends it, long before the wait for the next byte
// could.
TEST_F(SoapPeerTest, AReplyThatNeverEndsIsCutOff)
{
    const auto limit = std::chrono::seconds(2);
    Vaultra::Soap::SoapLimits limits;
    limits.receiveTimeout = std::chrono::minutes(1);
    limits.transferTimeout = limit;
    soap->SetLimits(limits);
    RecordingPeer trickling;
    // Three minutes at that pace, were it let through.
    trickling.Answer({CannedReply::Kind::Trickle, SoapReply(GpsListReply(1) + std::string(18000, ' '))});
    soap->SetEndpoint(trickling.Url().c_str());
    std::vector<CommonData::GPSData> records;
    Vaultra::IDatabase::Collisions collisions;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(db->GetGPSDataList(1, records, nullptr, nullptr, false, collisions));
    ExpectBoundedBy(std::chrono::steady_clock::now() - start, limit, std::chrono::minutes(1));
    EXPECT_TRUE(records.empty());
}

// A reply that sends one item too many and then waits: the client refuses it
// at that item, without waiting for the rest of the list.
TEST_F(SoapPeerTest, AListBeyondTheItemLimitIsRefusedAsItIsRead)
{
    Vaultra::Soap::SoapLimits limits;
    limits.maxItemsPerArray = 3;
    limits.receiveTimeout = std::chrono::seconds(5);
    soap->SetLimits(limits);
    std::string reply = SoapReply(GpsListReply(4));
    reply.erase(reply.find("</vw:gpsList>"));
    RecordingPeer stalling;
    stalling.Answer({CannedReply::Kind::SendThenHang, reply});
    soap->SetEndpoint(stalling.Url().c_str());
    std::vector<CommonData::GPSData> records;
    Vaultra::IDatabase::Collisions collisions;
    EXPECT_FALSE(db->GetGPSDataList(1, records, nullptr, nullptr, false, collisions));
    EXPECT_TRUE(records.empty());
    EXPECT_NE(Log().find("Ошибка SOAP, код: 44"), std::string::npos) << Log();
}
