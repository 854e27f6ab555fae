// The registry of shared SOAP instances, one per URL (compared byte by byte).
// Each instance keeps the registry's creation reference for the rest of the
// process, so a pointer handed out stays valid after it leaves the registry.
// A new instance checks the service without the registry's lock: a caller
// asking for a registered URL never waits for someone else's check.

#include <strings.h>

#include <string>

#include "common/Registry.h"
#include "database/DatabaseFactory.h"
#include "database/remote/soap/DatabaseSOAPImpl.h"

namespace Vaultra {

namespace {

using SOAPRegistry = Common::Registry<DatabaseSOAPImpl, IDatabase, std::string, Common::CreationReferenceLifetime>;

// Never destroyed: instances may close while the library unloads.
SOAPRegistry& Instances()
{
    static auto* registry = new SOAPRegistry;
    return *registry;
}

// Removes only the closing instance's own entry: a newer instance registered
// under the same URL stays.
void OnSOAPInstanceClosed(IDatabase* instance)
{
    Instances().Remove(instance);
}

// A new instance with the creation reference, after the service answered;
// null when it did not (the instance is then gone).
DatabaseSOAPImpl* CheckedInstance(const std::string& url)
{
    auto* instance = new DatabaseSOAPImpl;
    instance->AddRef();
    instance->SetEndpoint(url.c_str());
    if (!instance->CheckConnection("", "", "", "")) {
        instance->Release();
        return nullptr;
    }
    instance->SetCloseCallback(&OnSOAPInstanceClosed);
    return instance;
}

// gSOAP takes an empty endpoint as the process's standard output and knows
// schemes beyond the web's; a service is reached only by http or https.
bool IsWebUrl(const std::string& url)
{
    return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

}  // namespace

IDatabase* DatabaseFactory::CreateSOAPInstance(const char* url)
{
    try {
        const std::string key = url ? url : "";
        if (!IsWebUrl(key))
            return nullptr;
        return Instances().FindOrCreate(
            key, [&] { return CheckedInstance(key); },
            // Another caller registered the URL first: it is shared.
            [](DatabaseSOAPImpl* loser) { loser->Release(); });
    } catch (...) {
        return nullptr;
    }
}

}  // namespace Vaultra
