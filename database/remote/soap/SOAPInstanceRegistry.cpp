// The registry of shared SOAP instances, one per URL (compared byte by byte).
// Each instance keeps the registry's creation reference for the rest of the
// process, so a pointer handed out stays valid after it leaves the registry.

#include <map>
#include <mutex>
#include <string>

#include "database/DatabaseFactory.h"
#include "database/remote/soap/DatabaseSOAPImpl.h"

namespace Vaultra {

namespace {

// Never destroyed: instances may close while the library unloads.
std::mutex& RegistryMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::map<std::string, DatabaseSOAPImpl*>& Registry()
{
    static auto* registry = new std::map<std::string, DatabaseSOAPImpl*>;
    return *registry;
}

// Removes only the closing instance's own entry: a newer instance registered
// under the same URL stays.
void OnSOAPInstanceClosed(IDatabase* instance)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto& registry = Registry();
    for (auto entry = registry.begin(); entry != registry.end(); ++entry) {
        if (static_cast<IDatabase*>(entry->second) == instance) {
            registry.erase(entry);
            return;
        }
    }
}

}  // namespace

IDatabase* DatabaseFactory::CreateSOAPInstance(const char* url)
{
    try {
        const std::string key = url ? url : "";
        std::lock_guard<std::mutex> lock(RegistryMutex());
        auto hit = Registry().find(key);
        if (hit != Registry().end())
            return hit->second;

        auto* instance = new DatabaseSOAPImpl;
        instance->AddRef();
        instance->SetEndpoint(key.c_str());
        if (!instance->CheckConnection("", "", "", "")) {
            instance->Release();
            return nullptr;
        }
        instance->SetCloseCallback(&OnSOAPInstanceClosed);
        Registry()[key] = instance;
        return instance;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace Vaultra
