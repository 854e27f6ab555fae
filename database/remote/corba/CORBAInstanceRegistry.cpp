// The registry of CORBA instances, one per service address, and the process's
// one ORB beneath them.
//
// A registered instance is handed out under the registry's own lock, without
// waiting for anyone's connect: a naming service that hangs holds only the
// caller that asked for it. The ORB's lock covers its start and stop and the
// count of connects that use it, never a request. The ORB is destroyed only
// when no instance is registered and no connect is under way, and every
// instance gives back its remote reference before its close notification, so
// no reference outlives the ORB that carries it. Each address is looked up in
// its own naming service, at the first request for it and again whenever one
// of its instance's holders connects or finds the service silent.

#include <array>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "common/Registry.h"
#include "database/DatabaseFactory.h"
#include "database/FailureReason.h"
#include "database/remote/common/CallsInFlight.h"
#include "database/remote/corba/CorbaCancel.h"
#include "database/remote/corba/CorbaException.h"
#include "database/remote/corba/CorbaOrb.h"
#include "database/remote/corba/DatabaseCORBAImpl.h"
#include "database/remote/corba/OrbOptions.h"
#include "database/remote/corba/ServiceAddress.h"

#include <omniORB4/Naming.hh>

namespace Vaultra {

namespace {

using CorbaRegistry = Common::Registry<DatabaseCORBAImpl, IDatabase, std::string, Common::CreationReferenceLifetime>;

// Never destroyed: instances may close while the library unloads.
CorbaRegistry& Instances()
{
    static auto* registry = new CorbaRegistry;
    return *registry;
}

struct OrbState {
    std::mutex mutex;
    CORBA::ORB_ptr orb = CORBA::ORB::_nil();
    bool started = false;
    int connects = 0;               // connects under way, each using the ORB
    std::set<std::string> created;  // keys of the instances made, for the tests' reset
};

OrbState& Orb()
{
    static auto* state = new OrbState;
    return *state;
}

bool StartORB(CORBA::ORB_ptr& orb, int argc, char** argv)
{
    try {
        auto pairs = Corba::OrbOptionPairs(Corba::NextOrbOptions());
        std::vector<std::array<const char*, 2>> options;
        for (const auto& pair : pairs)
            options.push_back({pair.first.c_str(), pair.second.c_str()});
        options.push_back({nullptr, nullptr});
        orb = CORBA::ORB_init(argc, argv, "omniORB4",
                              reinterpret_cast<const char* (*)[2]>(options.data()));
        Corba::LetCancelReach();
        return true;
    } catch (const CORBA::Exception&) {
        return false;
    }
}

bool StopORB(CORBA::ORB_ptr& orb)
{
    if (CORBA::is_nil(orb))
        return true;
    bool destroyed = true;
    try {
        orb->destroy();
    } catch (const CORBA::Exception&) {
        destroyed = false;
    }
    CORBA::release(orb);
    orb = CORBA::ORB::_nil();
    return destroyed;
}

// With the ORB's lock held.
void StopUnusedOrb(OrbState& state)
{
    if (state.connects > 0 || !Instances().Empty())
        return;
    StopORB(state.orb);
    state.started = false;
}

void OnCORBAInstanceClosed(IDatabase* db)
{
    Instances().Remove(db);
    OrbState& state = Orb();
    std::lock_guard<std::mutex> lock(state.mutex);
    StopUnusedOrb(state);
}

// With the ORB's lock held.
bool EnsureOrb(OrbState& state, const std::string& host, unsigned int port)
{
    if (state.started)
        return true;
    state.started = true;
    std::vector<std::string> args{"", "-ORBInitRef",
                                  "NameService=corbaloc::" + host + ":" + std::to_string(port) + "/NameService"};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    if (StartORB(state.orb, argc, argv.data()))
        return true;
    state.started = false;
    return false;
}

// The ORB for one connect: started when needed, and kept while the connect
// runs and until its instance is registered or dropped.
class OrbUse {
public:
    OrbUse() = default;
    ~OrbUse()
    {
        if (!acquired_)
            return;
        OrbState& state = Orb();
        std::lock_guard<std::mutex> lock(state.mutex);
        --state.connects;
        if (stopWhenUnused_)
            StopUnusedOrb(state);
    }
    OrbUse(const OrbUse&) = delete;
    OrbUse& operator=(const OrbUse&) = delete;

    // Null when the ORB cannot start.
    CORBA::ORB_ptr Acquire(const std::string& host, unsigned int port)
    {
        OrbState& state = Orb();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!EnsureOrb(state, host, port))
            return CORBA::ORB::_nil();
        ++state.connects;
        acquired_ = true;
        return CORBA::ORB::_duplicate(state.orb);
    }

    // The ORB only if it runs: null when it has stopped.
    CORBA::ORB_ptr AcquireRunning()
    {
        OrbState& state = Orb();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.started || CORBA::is_nil(state.orb))
            return CORBA::ORB::_nil();
        ++state.connects;
        acquired_ = true;
        return CORBA::ORB::_duplicate(state.orb);
    }

    // A naming service that cannot be reached stops the ORB, unless it serves
    // others.
    void StopWhenUnused() { stopWhenUnused_ = true; }

private:
    bool acquired_ = false;
    bool stopWhenUnused_ = false;
};

CosNaming::NamingContext_ptr NamingService(CORBA::ORB_ptr orb, const std::string& host, unsigned int port)
{
    try {
        std::string address = "corbaloc::" + host + ":" + std::to_string(port) + "/NameService";
        CORBA::Object_var object = orb->string_to_object(address.c_str());
        return CosNaming::NamingContext::_narrow(object);
    } catch (const CORBA::Exception& error) {
        FailureReason::Keep("naming service: " + Corba::ExceptionText(error));
        return CosNaming::NamingContext::_nil();
    } catch (...) {
        return CosNaming::NamingContext::_nil();
    }
}

DBService::IDatabase_ptr ServiceObject(CosNaming::NamingContext_ptr naming)
{
    try {
        CosNaming::Name name;
        name.length(2);
        name[0].id = CORBA::string_dup("core");
        name[0].kind = CORBA::string_dup("Context");
        name[1].id = CORBA::string_dup("Vaultra");
        name[1].kind = CORBA::string_dup("Object");
        CORBA::Object_var object = naming->resolve(name);
        return DBService::IDatabase::_narrow(object);
    } catch (const CORBA::Exception& error) {
        FailureReason::Keep("naming service: " + Corba::ExceptionText(error));
        return DBService::IDatabase::_nil();
    } catch (...) {
        return DBService::IDatabase::_nil();
    }
}

// The service's object as the address's naming service names it now, or nil.
// A registered instance keeps the ORB running; one that is not registered
// any more starts no ORB of its own.
DBService::IDatabase_ptr LookUpService(const std::string& host, unsigned int port)
{
    OrbUse use;
    CORBA::ORB_var orb = use.AcquireRunning();
    if (CORBA::is_nil(orb))
        return DBService::IDatabase::_nil();
    CosNaming::NamingContext_var naming = NamingService(orb, host, port);
    if (CORBA::is_nil(naming))
        return DBService::IDatabase::_nil();
    return ServiceObject(naming);
}

// A new instance for the service at the address, checked, or null.
DatabaseCORBAImpl* Connect(OrbUse& use, const std::string& host, unsigned int port, const std::string& key)
{
    // A cancel reaches the lookup as well as the check.
    Remote::CallInFlight inFlight;
    CORBA::ORB_var orb = use.Acquire(host, port);
    if (CORBA::is_nil(orb))
        return nullptr;
    CosNaming::NamingContext_var naming = NamingService(orb, host, port);
    if (CORBA::is_nil(naming)) {
        use.StopWhenUnused();
        return nullptr;
    }
    DBService::IDatabase_var service = ServiceObject(naming);
    if (CORBA::is_nil(service))
        return nullptr;

    auto* instance = new DatabaseCORBAImpl;
    instance->AddRef();
    instance->SetInstanceKey(key);
    instance->SetRemote(service);
    if (!instance->CheckConnection("", "", "", "")) {
        instance->Release();
        return nullptr;
    }
    // Only now: the lookup just made need not be made again for this check.
    instance->SetLookup([host, port] { return LookUpService(host, port); });
    instance->SetCloseCallback(&OnCORBAInstanceClosed);
    OrbState& state = Orb();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.created.insert(key);
    return instance;
}

}  // namespace

namespace Corba {

bool OrbRunning()
{
    OrbState& state = Orb();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.started && !CORBA::is_nil(state.orb);
}

void ReleaseRegisteredInstances()
{
    std::set<std::string> keys;
    {
        OrbState& state = Orb();
        std::lock_guard<std::mutex> lock(state.mutex);
        keys.swap(state.created);
    }
    for (const std::string& key : keys) {
        CorbaRegistry::Lock lock;
        DatabaseCORBAImpl* instance = Instances().Take(key, lock);
        lock.unlock();
        if (instance)
            instance->Release();
    }
    // An ORB left by a lookup that found no service is stopped too.
    OrbState& state = Orb();
    std::lock_guard<std::mutex> lock(state.mutex);
    StopUnusedOrb(state);
}

}  // namespace Corba

IDatabase* DatabaseFactory::CreateCORBAInstance(const char* host, unsigned int port)
{
    try {
        const std::string name = host && *host ? host : "localhost";
        if (!Corba::IsServiceAddress(name, port))
            return nullptr;
        const std::string key = name + ":" + std::to_string(port);
        // Lives until the new instance is registered or dropped.
        OrbUse use;
        return Instances().FindOrCreate(
            key, [&] { return Connect(use, name, port, key); },
            // Another caller registered the address meanwhile.
            [](DatabaseCORBAImpl* extra) { extra->Release(); });
    } catch (...) {
        return nullptr;
    }
}

}  // namespace Vaultra
