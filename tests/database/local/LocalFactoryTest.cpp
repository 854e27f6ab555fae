#include <gtest/gtest.h>

#include <string>

#include "common/Cp1251.h"
#include "database/DatabaseFactory.h"
#include "tests/database/DatabaseTestSupport.h"

namespace {

using Vaultra::DatabaseFactory;
using Vaultra::IDatabase;

int RefCount(IDatabase* instance)
{
    int count = instance->AddRef() - 1;
    instance->Release();
    return count;
}

class LocalFactoryTest : public TestSupport::LocalDatabaseTest {
protected:
    IDatabase* Create(const char* user = "SYSDBA", const char* password = "secret", bool create = true)
    {
        return DatabaseFactory::CreateLocalInstance("", path.c_str(), user, password, create);
    }
};

TEST_F(LocalFactoryTest, SameNamesAndPasswordShareOneConnectedInstance)
{
    IDatabase* first = Create();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsConnected());
    EXPECT_EQ(RefCount(first), 1) << "the registry keeps the creation reference";

    IDatabase* second = Create();
    EXPECT_EQ(second, first);
    EXPECT_EQ(RefCount(first), 1) << "a hit adds no reference";
    {
        Common::InterfacePtr<IDatabase> holder(second);
        EXPECT_EQ(RefCount(first), 2);
    }
    EXPECT_EQ(RefCount(first), 1);
}

TEST_F(LocalFactoryTest, NamesAreComparedExactly)
{
    IDatabase* upper = Create("SYSDBA");
    IDatabase* lower = Create("sysdba");
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(upper, lower);
}

TEST_F(LocalFactoryTest, WrongPasswordGetsNothingAndIsNotLogged)
{
    ASSERT_NE(Create("SYSDBA", "secret"), nullptr);
    EXPECT_EQ(Create("SYSDBA", "guess-x9"), nullptr);
    EXPECT_EQ(Create("SYSDBA", ""), nullptr);
    EXPECT_NE(Create("SYSDBA", "secret"), nullptr);

    const std::string log = Log();
    EXPECT_NE(log.find("(Ошибка) - Неверный пароль для базы данных /" + path + ", пользователь SYSDBA"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("secret"), std::string::npos);
    EXPECT_EQ(log.find("guess-x9"), std::string::npos);
}

TEST_F(LocalFactoryTest, DisconnectedInstanceIsReplacedAndOnlyItsOwnEntryGoes)
{
    IDatabase* old = Create();
    ASSERT_NE(old, nullptr);
    old->Disconnect();
    IDatabase* fresh = Create();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_TRUE(fresh->IsConnected());
    EXPECT_FALSE(old->IsConnected()) << "holders of the old instance keep a disconnected one";

    old->Disconnect();  // notifies once more
    EXPECT_EQ(Create(), fresh) << "the newer instance stays registered";
}

TEST_F(LocalFactoryTest, FailedConnectionRegistersNothing)
{
    EXPECT_EQ(Create("SYSDBA", "secret", false), nullptr);
    // Not registered: another password is no mismatch, and creation works.
    IDatabase* created = Create("SYSDBA", "other", true);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->IsConnected());
}

}  // namespace
