// The registry of shared local instances. Each instance keeps the registry's
// creation reference for the rest of the process, so a pointer handed out
// stays valid even after the instance leaves the registry.
//
// A new instance connects without the registry's lock: a caller asking for a
// registered database never waits for someone else's connect, which may take
// minutes against a server that does not answer. Callers of the same names
// take turns instead, so that a database that does not exist yet is created
// (and an old one upgraded) by one connect, whose instance all of them share.

#include <string>

#include "common/Registry.h"
#include "database/DatabaseFactory.h"
#include "database/local/ConnectGate.h"
#include "database/local/DatabaseImpl.h"

namespace Vaultra {

namespace {

struct LocalInstanceKey {
    std::string server;
    std::string database;
    std::string user;
    std::string password;  // the one the instance connected with; memory only
    bool createIfMissing;
};

// The password is not part of the key: it is checked against the one the
// instance connected with.
struct SameNames {
    bool operator()(const LocalInstanceKey& a, const LocalInstanceKey& b) const
    {
        return a.server == b.server && a.database == b.database && a.user == b.user;
    }
};

using LocalRegistry =
    Common::Registry<DatabaseImpl, IDatabase, LocalInstanceKey, Common::CreationReferenceLifetime, SameNames>;

// Never destroyed: instances may disconnect while the library unloads.
LocalRegistry& Instances()
{
    static auto* registry = new LocalRegistry;
    return *registry;
}

// The outcome of a connect: whether it connected (and registered its instance).
using FirstConnects = ConnectGate<LocalInstanceKey, bool, SameNames>;

FirstConnects& Connects()
{
    static auto* gate = new FirstConnects;
    return *gate;
}

// Whether the failed connect `failed` is this caller's answer too: it tried
// the same password, and creation when the caller would have.
bool FailureCovers(const LocalInstanceKey& failed, const LocalInstanceKey& caller)
{
    return failed.password == caller.password && (failed.createIfMissing || !caller.createIfMissing);
}

const char* Text(const char* text)
{
    return text ? text : "";
}

// Removes only the closing instance's own entry: another instance registered
// later under the same names stays.
void OnLocalInstanceClosed(IDatabase* instance)
{
    Instances().Remove(instance);
}

// A new instance with the creation reference, connected; null when it cannot
// connect (the instance is then gone).
DatabaseImpl* ConnectedInstance(const LocalInstanceKey& key)
{
    auto* instance = new DatabaseImpl;
    instance->AddRef();
    instance->Connect(key.server.c_str(), key.database.c_str(), key.user.c_str(), key.password.c_str(),
                      key.createIfMissing);
    if (!instance->IsConnected()) {
        instance->Release();
        return nullptr;
    }
    instance->SetCloseCallback(&OnLocalInstanceClosed);
    return instance;
}

// A registered instance is handed out only for the password it connected with.
IDatabase* ForPassword(DatabaseImpl* instance, const LocalInstanceKey& registered, const LocalInstanceKey& key)
{
    if (instance && registered.password != key.password) {
        Common::Tracing::Trace(instance, Common::Tracing::TraceError,
                               "Неверный пароль для базы данных %s/%s, пользователь %s", key.server.c_str(),
                               key.database.c_str(), key.user.c_str());
        return nullptr;
    }
    return instance;
}

// The instance registered under the key's names, or null.
DatabaseImpl* Registered(const LocalInstanceKey& key, LocalInstanceKey& registered)
{
    LocalRegistry::Lock lock;
    return Instances().Take(key, lock, &registered);
}

}  // namespace

IDatabase* DatabaseFactory::CreateLocalInstance(const char* server, const char* database, const char* user,
                                                const char* password, bool createIfMissing)
{
    try {
        const LocalInstanceKey key{Text(server), Text(database), Text(user), Text(password), createIfMissing};
        for (;;) {
            LocalInstanceKey registered;
            if (DatabaseImpl* instance = Registered(key, registered))
                return ForPassword(instance, registered, key);
            FirstConnects::Turn turn = Connects().Enter(key);
            if (turn.Mine()) {
                // The registry is looked at once more: a connect may have
                // registered its instance since.
                DatabaseImpl* instance = Instances().FindOrCreate(
                    key, [&] { return ConnectedInstance(key); }, [](DatabaseImpl* other) { other->Release(); },
                    &registered);
                turn.Finish(instance != nullptr);
                return ForPassword(instance, registered, key);
            }
            if (!turn.Result() && FailureCovers(turn.AttemptKey(), key))
                return nullptr;
            // The awaited connect registered its instance, which the next
            // round finds; or it failed where this caller may succeed.
        }
    } catch (...) {
        return nullptr;
    }
}

}  // namespace Vaultra
