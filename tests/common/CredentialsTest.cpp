#include <gtest/gtest.h>

#include "common/Credentials.h"

namespace {

// What the SOAP client takes as user and password goes, and whatever a URL's
// authority holds before its last '@'. (tests/database/remote/
// SoapCredentialsTest.cpp holds these forms against what the client sends.)
TEST(Credentials, TheUserAndPasswordGo)
{
    struct Case {
        const char* server;
        const char* shown;
    };
    const Case cases[] = {
        {"http://user:secret@host:8080/service", "http://host:8080/service"},
        {"https://user@host/service", "https://host/service"},
        {"http://user:se@cret@host/service", "http://host/service"},
        {"http://:secret@host/service", "http://host/service"},
        {"http://user:secret@[::1]:8080", "http://[::1]:8080"},
        {"user:secret@host/service", "host/service"},
        // A password with a character that ends an authority.
        {"http://user:se/cret@host:8080/service", "http://host:8080/service"},
        {"http://user:se?cret@host/service", "http://host/service"},
        {"http://user:se#cret@host/service", "http://host/service"},
        {"user:se/cret@host/service", "host/service"},
        // No scheme, a "://" further on.
        {"user:secret@host/service?next=http://other", "host/service?next=http://other"},
        {"user:se/cret@host/service?next=http://other/x", "host/service?next=http://other/x"},
        // The SOAP client takes all before the first '@' for the user and
        // password, and speaks to what follows it.
        {"http://host/path@name", "http://name"},
        {"http://host?who=user@name", "http://name"},
        {"http://host#user@name", "http://name"},
        {"http://host:8080/service", "http://host:8080/service"},
        {"http://host/service?next=http://other", "http://host/service?next=http://other"},
        {"corbaname::127.0.0.1:2809#Vaultra", "corbaname::127.0.0.1:2809#Vaultra"},
        {"host/3050", "host/3050"},
        {"127.0.0.1", "127.0.0.1"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Common::WithoutCredentials(c.server), c.shown) << c.server;
}

}  // namespace
