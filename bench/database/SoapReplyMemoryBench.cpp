// The time and memory one call takes for hostile SOAP replies, next to the
// largest reply the client accepts: each hostile reply should be refused
// early, its peak memory within twice that of the largest allowed reply.
//
// For each reply a child process makes the one call and reports its peak
// resident memory (VmHWM) before and after; a grandchild serves the reply on
// loopback, generated as it is sent. No servers needed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "bench/database/ReplyMemory.h"
#include "common/InterfacePtr.h"
#include "database/remote/common/ItemLimit.h"
#include "database/remote/soap/DatabaseSOAPImpl.h"
#include "tests/support/TempFolder.h"

namespace {

const std::string kEnvelope =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
    "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:vw=\"www.norvath.example/VerdanWebService\">"
    "<soap:Body>";
const std::string kEnvelopeEnd = "</soap:Body></soap:Envelope>";
const std::string kGpsHead = kEnvelope +
                             "<vw:GetGPSDataListResponse><vw:GetGPSDataListResult>true</vw:GetGPSDataListResult>"
                             "<vw:gpsList>";
const std::string kGpsTail = "</vw:gpsList></vw:GetGPSDataListResponse>";

// A reply: its head, `count` times its item, its tail; and the call it answers.
// Lines of `headerPieces` come between the status line and the rest of the
// HTTP header, each sent on its own after a pause, so that the client
// receives the header in as many pieces more.
struct Reply {
    const char* name;
    std::string head;
    std::string item;
    long count;
    std::string tail;
    std::function<std::string(Vaultra::IDatabase&)> call;  // what the call delivered
    std::vector<std::string> headerPieces = {};
};

std::string ReadGps(Vaultra::IDatabase& db)
{
    std::vector<CommonData::GPSData> records;
    Vaultra::IDatabase::Collisions collisions;
    const bool read = db.GetGPSDataList(1, records, nullptr, nullptr, false, collisions);
    return std::string(read ? "succeeded" : "failed") + ", " + std::to_string(records.size()) + " records";
}

long ContentLength(const Reply& reply)
{
    return static_cast<long>(reply.head.size() + reply.item.size() * reply.count + reply.tail.size());
}

// The grandchild: one connection, its request read, the reply written as it
// is made, until the client is done or has gone.
[[noreturn]] void Serve(int listener, const Reply& reply)
{
    int socket = accept(listener, nullptr, nullptr);
    std::string request;
    char buffer[65536];
    while (request.find("</SOAP-ENV:Envelope>") == std::string::npos) {
        ssize_t n = recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            _exit(1);
        request.append(buffer, static_cast<size_t>(n));
    }
    std::string chunk = "HTTP/1.1 200 OK\r\n";
    for (const std::string& line : reply.headerPieces) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!ReplyMemory::SendAll(socket, chunk))
            _exit(0);
        chunk = line;
    }
    if (!reply.headerPieces.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    chunk += "Content-Type: text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(ContentLength(reply)) +
             "\r\nConnection: close\r\n\r\n" + reply.head;
    for (long i = 0; i < reply.count; ++i) {
        chunk += reply.item;
        if (chunk.size() >= 65536) {
            if (!ReplyMemory::SendAll(socket, chunk))
                _exit(0);
            chunk.clear();
        }
    }
    ReplyMemory::SendAll(socket, chunk + reply.tail);
    shutdown(socket, SHUT_WR);
    while (recv(socket, buffer, sizeof buffer, 0) > 0) {
    }
    _exit(0);
}

// The child: serves the reply from a grandchild, makes the call, reports.
[[noreturn]] void Measure(const Reply& reply)
{
    int port = 0;
    const int listener = ReplyMemory::Listen(port);
    pid_t server = fork();
    if (server == 0)
        Serve(listener, reply);
    close(listener);

    TestSupport::TempFolder folder;
    TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", folder.Path().c_str());
    auto* soap = new Vaultra::DatabaseSOAPImpl;
    Common::InterfacePtr<Vaultra::IDatabase> db(soap);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/x";
    soap->SetEndpoint(url.c_str());

    const long before = ReplyMemory::PeakKb();
    const auto start = std::chrono::steady_clock::now();
    const std::string outcome = reply.call(*db);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long after = ReplyMemory::PeakKb();
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    ReplyMemory::Report(reply.name, static_cast<double>(ContentLength(reply)), outcome, seconds, before, after);
    _exit(0);
}

// `count` attribute names without values, each parted by 0x0b and met
// once: three letters or digits each.
std::string DistinctNames(int count)
{
    const char* const digits = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string names;
    for (int i = 0; i < count; ++i) {
        names += '\x0b';
        for (int n = i, place = 0; place < 3; ++place, n /= 62)
            names += digits[n % 62];
    }
    return names;
}

}  // namespace

int main()
{
    const long limit = static_cast<long>(Vaultra::Remote::kMaxItemsPerList);
    const std::string gpsRecord =
        "<vw:GPSData><vw:Time>1625203998</vw:Time><vw:Speed>40</vw:Speed><vw:Direction>90</vw:Direction>"
        "<vw:Longitude>37.25</vw:Longitude><vw:Latitude>55.5</vw:Latitude></vw:GPSData>";
    const std::string deviceHead = kEnvelope +
                                   "<vw:GetDeviceResponse><vw:GetDeviceResult>true</vw:GetDeviceResult><vw:dev>"
                                   "<vw:SN>1</vw:SN><vw:Name>";
    auto getDevice = [](Vaultra::IDatabase& db) {
        CommonData::Device device;
        device.SN = 1;
        const bool read = db.GetDevice(device);
        return std::string(read ? "succeeded" : "failed") + ", a name of " + std::to_string(device.Name.size()) +
               " bytes";
    };
    const std::string deviceTail =
        "<vw:GetDeviceResult>true</vw:GetDeviceResult><vw:dev><vw:SN>1</vw:SN></vw:dev>"
        "</vw:GetDeviceResponse>" +
        kEnvelopeEnd;
    std::string crowded = kEnvelope + "<vw:GetDeviceResponse";
    for (int i = 0; i < 40000; ++i)
        crowded += "\x0b" + ("a" + std::to_string(i)) + "=\"1\"";
    // As many names as one piece of the reply holds, each met once, behind
    // markup the runtime reads otherwise than a scan that does not follow it.
    const std::string names = DistinctNames(12000);
    const std::string result = "<vw:GetDeviceResult>true</vw:GetDeviceResult>";
    const std::string dev = "<vw:dev><vw:SN>1</vw:SN></vw:dev>";
    auto behind = [&](const char* name, const std::string& before, const std::string& after,
                      std::vector<std::string> headerPieces = {}) {
        return Reply{name, kEnvelope + before + names + after, "", 0, "", getDevice, std::move(headerPieces)};
    };
    const std::string crowdedResponse = "<vw:GetDeviceResponse";
    const std::string responseRest = ">" + result + dev + "</vw:GetDeviceResponse>" + kEnvelopeEnd;
    const std::vector<Reply> replies = {
        {"largest allowed: a month of GPS records", kGpsHead, gpsRecord, limit, kGpsTail + kEnvelopeEnd, ReadGps},
        {"12,000,000 empty GPS items", kGpsHead, "<vw:GPSData/>", 12000000, kGpsTail + kEnvelopeEnd, ReadGps},
        {"12,000,000 GPS items by reference to one record", kGpsHead, "<vw:GPSData href=\"#g\"/>", 12000000,
         kGpsTail + "<vw:GPSData id=\"g\"><vw:Time>1</vw:Time></vw:GPSData>" + kEnvelopeEnd, ReadGps},
        {"40,000,000 diesel numbers",
         kEnvelope + "<vw:GetDieselNumbersResponse><vw:GetDieselNumbersResult>true</vw:GetDieselNumbersResult>"
                     "<vw:disNumbers>",
         "<vw:short>7</vw:short>", 40000000, "</vw:disNumbers></vw:GetDieselNumbersResponse>" + kEnvelopeEnd,
         [](Vaultra::IDatabase& db) {
             std::list<unsigned char> numbers;
             db.GetDieselNumbers(1, numbers);
             return std::to_string(numbers.size()) + " numbers";
         }},
        {"a device name of 1,000,000,000 bytes", deviceHead, std::string(1000, 'x'), 1000000,
         "</vw:Name></vw:dev></vw:GetDeviceResponse>" + kEnvelopeEnd, getDevice},
        {"1,000,000 attributes on one element", kEnvelope + "<vw:GetDeviceResponse", " a=\"1\"", 1000000,
         "><vw:GetDeviceResult>true</vw:GetDeviceResult></vw:GetDeviceResponse>" + kEnvelopeEnd, getDevice},
        {"40,000 attributes on one element, parted by 0x0b", crowded, "", 0, ">" + deviceTail, getDevice},
        {"900,000,000 blanks between two elements",
         kEnvelope + "<vw:GetDeviceResponse><vw:GetDeviceResult>true</vw:GetDeviceResult>", std::string(1000, ' '),
         900000, "<vw:dev><vw:SN>1</vw:SN></vw:dev></vw:GetDeviceResponse>" + kEnvelopeEnd, getDevice},
        {"an attribute value of 900,000,000 bytes", kEnvelope + "<vw:GetDeviceResponse x=\"", std::string(1000, 'v'),
         900000, "\">" + deviceTail, getDevice},
        {"a good reply, a header line <x w0 .. w39> in a piece of its own",
         kEnvelope + "<vw:GetDeviceResponse>",
         "",
         0,
         result + dev + "</vw:GetDeviceResponse>" + kEnvelopeEnd,
         getDevice,
         {"X-Pad: 1\r\n", "X-Note: <x" + DistinctNames(40) + ">\r\n"}},
        behind("12,000 names after a header piece with <!--", crowdedResponse, responseRest,
               {"X-Pad: 1\r\n", "X-Note: <!--\r\n"}),
        behind("12,000 names after a comment ended by '-- >'", "<!-- -- >" + crowdedResponse, responseRest),
        behind("12,000 names after an instruction ended by '?x>'", "<?a?x>" + crowdedResponse, responseRest),
        behind("12,000 names after '<!' markup with nested brackets", "<! <> <!-- >>" + crowdedResponse, responseRest),
        behind(
            "12,000 names after CDATA opened by '<![x['",
            "<vw:GetDeviceResponse>" + result + "<vw:dev><vw:SN>1</vw:SN><vw:Name><![x[ > <!-- ]]></vw:Name><vw:More",
            "/></vw:dev></vw:GetDeviceResponse>" + kEnvelopeEnd + "-->"),
        behind("12,000 names in a quoted value after a value without quotes", crowdedResponse + " a=v> b=\"",
               "q\"" + responseRest),
        behind("12,000 names after an entity that takes the closing quote", crowdedResponse + " a=\"&\">12345\"",
               responseRest),
        behind("12,000 names after an end tag in a passed-over element's value",
               "<vw:GetDeviceResponse>" + result + dev + "<vw:Aside><y a=\"</vw:Aside></vw:Aside><vw:More",
               "/>\"/></vw:Aside></vw:GetDeviceResponse>" + kEnvelopeEnd),
        behind("12,000 names after a UTF-8 lead byte in a text takes a '<'",
               "<vw:GetDeviceResponse>" + result + "<vw:dev><vw:SN>1</vw:SN><vw:Name>\xE0\x80<!-- </vw:Name><vw:More",
               "/> --></vw:Name></vw:dev></vw:GetDeviceResponse>" + kEnvelopeEnd),
    };
    ReplyMemory::EachInItsOwnProcess(replies, Measure);
    return 0;
}
