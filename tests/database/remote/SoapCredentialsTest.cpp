// The user and password a service URL holds, as the SOAP client sends them,
// never in the trace: each form of URL against the recording peer, which
// keeps the Authorization header the client really sent. (A URL without a
// scheme never reaches the client: the factory takes only http and https.)

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "SoapTestFixture.h"

namespace {

const char kChecking[] = "Проверка связи с базой данных ";

// `text` with every "{P}" replaced by `port`.
std::string WithPort(std::string text, int port)
{
    for (std::string::size_type at = text.find("{P}"); at != std::string::npos; at = text.find("{P}"))
        text.replace(at, 3, std::to_string(port));
    return text;
}

// The user:password of the request's basic authorization; empty without one.
std::string SentCredentials(const std::string& request)
{
    const std::string header = "\r\nAuthorization: Basic ";
    const std::string::size_type start = request.find(header);
    if (start == std::string::npos)
        return std::string();
    const std::string::size_type from = start + header.size();
    const std::string encoded = request.substr(from, request.find("\r\n", from) - from);
    std::vector<unsigned char> decoded(encoded.size());
    const int length =
        EVP_DecodeBlock(decoded.data(), reinterpret_cast<const unsigned char*>(encoded.data()), int(encoded.size()));
    if (length < 0)
        return "<not base64: " + encoded + ">";
    std::string text(decoded.begin(), decoded.begin() + length);
    // EVP_DecodeBlock keeps the padding's zero bytes.
    text.resize(text.find_last_not_of('\0') + 1);
    return text;
}

// The URL the last check of the connection traced.
std::string LastTracedUrl(const std::string& log)
{
    const std::string::size_type at = log.rfind(kChecking);
    if (at == std::string::npos)
        return "<not traced>";
    const std::string::size_type from = at + std::string(kChecking).size();
    return log.substr(from, log.find_first_of("\r\n", from) - from);
}

using TestSupport::SoapPeerTest;

TEST_F(SoapPeerTest, WhatTheClientSendsAsCredentialsIsNeverTraced)
{
    struct Case {
        const char* url;
        const char* sent;  // user:password, empty for none
        const char* traced;
    };
    const Case cases[] = {
        {"http://user:secret@127.0.0.1:{P}/svc", "user:secret", "http://127.0.0.1:{P}/svc"},
        {"http://user:se/cret@127.0.0.1:{P}/svc", "user:se/cret", "http://127.0.0.1:{P}/svc"},
        {"http://user:se?cret@127.0.0.1:{P}/svc", "user:se?cret", "http://127.0.0.1:{P}/svc"},
        {"http://user:se#cret@127.0.0.1:{P}/svc", "user:se#cret", "http://127.0.0.1:{P}/svc"},
        {"http://user:se%2Fcret@127.0.0.1:{P}/svc", "user:se/cret", "http://127.0.0.1:{P}/svc"},
        {"http://user@127.0.0.1:{P}/svc", "user:", "http://127.0.0.1:{P}/svc"},
        // Everything before the first '@' is the user and password, also
        // where a URL's path or query would begin.
        {"http://127.0.0.1:{P}/path@127.0.0.1:{P}/svc", "127.0.0.1:{P}/path", "http://127.0.0.1:{P}/svc"},
        {"http://127.0.0.1:{P}?who=me@127.0.0.1:{P}/svc", "127.0.0.1:{P}?who=me", "http://127.0.0.1:{P}/svc"},
        {"http://127.0.0.1:{P}/svc?next=http://other", "", "http://127.0.0.1:{P}/svc?next=http://other"},
    };
    peer.AnswerSoap("<vw:GetDeviceResponse><vw:GetDeviceResult>false</vw:GetDeviceResult></vw:GetDeviceResponse>");
    std::size_t requests = 0;
    for (const Case& c : cases) {
        const std::string url = WithPort(c.url, peer.Port());
        auto* client = new Vaultra::DatabaseSOAPImpl;
        Common::InterfacePtr<Vaultra::IDatabase> instance(client);
        client->SetEndpoint(url.c_str());
        client->CheckConnection("", "", "", "");
        ASSERT_TRUE(peer.WaitForRequests(++requests)) << url;
        const std::string sent = SentCredentials(peer.Requests().back());
        EXPECT_EQ(sent, WithPort(c.sent, peer.Port())) << url;
        const std::string traced = LastTracedUrl(Log());
        EXPECT_EQ(traced, WithPort(c.traced, peer.Port())) << url;
        const std::string password = sent.substr(sent.find(':') + 1);
        if (!password.empty()) {
            EXPECT_EQ(traced.find(password), std::string::npos) << url;
        }
    }
}

}  // namespace
