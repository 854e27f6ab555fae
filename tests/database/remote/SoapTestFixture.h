#pragma once
// A SOAP instance aimed at a recording peer, with its own user data folder
// (where Vaultra.log goes).

#include <gtest/gtest.h>

#include <string>

#include "RecordingPeer.h"
#include "XmlView.h"
#include "common/Cp1251.h"
#include "common/InterfacePtr.h"
#include "database/remote/soap/DatabaseSOAPImpl.h"
#include "tests/support/TempFolder.h"

namespace TestSupport {

class SoapPeerTest : public ::testing::Test {
protected:
    SoapPeerTest() : dataHome("XDG_DATA_HOME", (folder.Path() + "/data").c_str())
    {
        soap = new Vaultra::DatabaseSOAPImpl;
        db = soap;
        soap->SetEndpoint(peer.Url().c_str());
    }

    // Vaultra.log as UTF-8.
    std::string Log() const { return Common::Cp1251ToUtf8(ReadFile(folder.Path() + "/data/Norvath/Vaultra.log")); }

    // The body of the only request so far.
    std::string OnlyRequestBody()
    {
        auto requests = peer.Requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? std::string() : HttpBody(requests.back());
    }

    TempFolder folder;
    ScopedEnv dataHome;
    RecordingPeer peer;
    Vaultra::DatabaseSOAPImpl* soap = nullptr;
    Common::InterfacePtr<Vaultra::IDatabase> db;
};

}  // namespace TestSupport
