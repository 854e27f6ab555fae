// The registry of shared local instances. Each instance keeps the registry's
// creation reference for the rest of the process, so a pointer handed out
// stays valid even after the instance leaves the registry.

#include <list>
#include <mutex>
#include <string>

#include "database/DatabaseFactory.h"
#include "database/local/DatabaseImpl.h"

namespace Vaultra {

namespace {

struct LocalInstanceKey {
    std::string server;
    std::string database;
    std::string user;
    std::string password;  // the one the instance connected with; memory only
    DatabaseImpl* instance = nullptr;
};

// Never destroyed: instances may disconnect while the library unloads.
std::mutex& RegistryMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::list<LocalInstanceKey>& Registry()
{
    static auto* registry = new std::list<LocalInstanceKey>;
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
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().remove_if(
        [instance](const LocalInstanceKey& entry) { return static_cast<IDatabase*>(entry.instance) == instance; });
}

}  // namespace

IDatabase* DatabaseFactory::CreateLocalInstance(const char* server, const char* database, const char* user,
                                                const char* password, bool createIfMissing)
{
    try {
        LocalInstanceKey key;
        key.server = Text(server);
        key.database = Text(database);
        key.user = Text(user);
        key.password = Text(password);

        std::lock_guard<std::mutex> lock(RegistryMutex());
        for (const LocalInstanceKey& entry : Registry()) {
            if (entry.server != key.server || entry.database != key.database || entry.user != key.user)
                continue;
            if (entry.password != key.password) {
                Common::Tracing::Trace(entry.instance, Common::Tracing::TraceError,
                                       "Неверный пароль для базы данных %s/%s, пользователь %s",
                                       key.server.c_str(), key.database.c_str(), key.user.c_str());
                return nullptr;
            }
            return entry.instance;
        }

        auto* instance = new DatabaseImpl;
        instance->AddRef();
        instance->Connect(server, database, user, password, createIfMissing);
        if (!instance->IsConnected()) {
            instance->Release();
            return nullptr;
        }
        instance->SetCloseCallback(&OnLocalInstanceClosed);
        key.instance = instance;
        Registry().push_back(key);
        return instance;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace Vaultra
