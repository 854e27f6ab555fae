// The registry of shared local instances. Each instance keeps the registry's
// creation reference for the rest of the process, so a pointer handed out
// stays valid even after the instance leaves the registry.
//
// A new instance connects without the registry's lock: a caller asking for a
// registered database never waits for someone else's connect, which may take
// minutes against a server that does not answer.

#include <string>

#include "common/Registry.h"
#include "database/DatabaseFactory.h"
#include "database/local/DatabaseImpl.h"

namespace Vaultra {

namespace {

struct LocalInstanceKey {
    std::string server;
    std::string database;
    std::string user;
    std::string password;  // the one the instance connected with; memory only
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
DatabaseImpl* ConnectedInstance(const LocalInstanceKey& key, bool createIfMissing)
{
    auto* instance = new DatabaseImpl;
    instance->AddRef();
    instance->Connect(key.server.c_str(), key.database.c_str(), key.user.c_str(), key.password.c_str(),
                      createIfMissing);
    if (!instance->IsConnected()) {
        instance->Release();
        return nullptr;
    }
    instance->SetCloseCallback(&OnLocalInstanceClosed);
    return instance;
}

}  // namespace

IDatabase* DatabaseFactory::CreateLocalInstance(const char* server, const char* database, const char* user,
                                                const char* password, bool createIfMissing)
{
    try {
        const LocalInstanceKey key{Text(server), Text(database), Text(user), Text(password)};
        LocalInstanceKey registered;
        DatabaseImpl* instance = Instances().FindOrCreate(
            key, [&] { return ConnectedInstance(key, createIfMissing); },
            // Another caller registered the same names first: this connection
            // is dropped, and the registered instance is shared.
            [](DatabaseImpl* loser) { loser->Release(); }, &registered);
        if (instance && registered.password != key.password) {
            Common::Tracing::Trace(instance, Common::Tracing::TraceError,
                                   "Неверный пароль для базы данных %s/%s, пользователь %s", key.server.c_str(),
                                   key.database.c_str(), key.user.c_str());
            return nullptr;
        }
        return instance;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace Vaultra
