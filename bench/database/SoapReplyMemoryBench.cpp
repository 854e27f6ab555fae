// The memory one GetGPSDataList takes for a reply of 12,000,000 empty items
// (about 148 MiB of XML), far beyond the item limit: the client should refuse
// it as the first item too many is read, not after parsing it all.
//
// A child process serves the reply on loopback, generated as it is sent; this
// process makes the one call and reports its peak resident memory (VmHWM)
// before and after. No servers needed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/InterfacePtr.h"
#include "database/remote/soap/DatabaseSOAPImpl.h"
#include "tests/support/TempFolder.h"

namespace {

const long kItems = 12000000;
const std::string kItem = "<vw:GPSData/>";
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
    "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:vw=\"www.norvath.example/VerdanWebService\">"
    "<soap:Body><vw:GetGPSDataListResponse><vw:GetGPSDataListResult>true</vw:GetGPSDataListResult><vw:gpsList>";
const std::string kTail = "</vw:gpsList></vw:GetGPSDataListResponse></soap:Body></soap:Envelope>";

long ContentLength()
{
    return static_cast<long>(kHead.size() + kItem.size() * kItems + kTail.size());
}

// kB of a field of /proc/self/status.
long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, std::strlen(field), field) == 0)
            return std::stol(line.substr(std::strlen(field) + 1));
    return -1;
}

bool SendAll(int socket, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The child: one connection, its request read, the reply written as it is
// made, until the client is done or has gone.
[[noreturn]] void Serve(int listener)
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
    std::string chunk = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                        std::to_string(ContentLength()) + "\r\nConnection: close\r\n\r\n" + kHead;
    for (long i = 0; i < kItems; ++i) {
        chunk += kItem;
        if (chunk.size() >= 65536) {
            if (!SendAll(socket, chunk))
                _exit(0);
            chunk.clear();
        }
    }
    SendAll(socket, chunk + kTail);
    shutdown(socket, SHUT_WR);
    while (recv(socket, buffer, sizeof buffer, 0) > 0) {
    }
    _exit(0);
}

}  // namespace

int main()
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("listen");
        return 1;
    }
    pid_t server = fork();
    if (server == 0)
        Serve(listener);
    close(listener);

    TestSupport::TempFolder folder;
    TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", folder.Path().c_str());
    auto* soap = new Vaultra::DatabaseSOAPImpl;
    Common::InterfacePtr<Vaultra::IDatabase> db(soap);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";
    soap->SetEndpoint(url.c_str());

    const long before = StatusKb("VmHWM:");
    std::vector<CommonData::GPSData> records;
    Vaultra::IDatabase::Collisions collisions;
    const auto start = std::chrono::steady_clock::now();
    const bool read = db->GetGPSDataList(1, records, nullptr, nullptr, false, collisions);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long after = StatusKb("VmHWM:");
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);

    std::printf("%ld empty items, a reply of %.1f MiB: GetGPSDataList %s after %.2f s, %zu records\n", kItems,
                static_cast<double>(ContentLength()) / (1024 * 1024), read ? "succeeded" : "failed", seconds,
                records.size());
    std::printf("peak resident memory: %.0f MiB before the call, %.0f MiB after\n", before / 1024.0, after / 1024.0);
    return 0;
}
