// The registry of CORBA instances, one per service address, and the process's
// one ORB beneath them.
//
// One mutex covers the registry's changes and the ORB's start and stop: the
// ORB is destroyed only when no registered instance is left, and every
// instance gives back its remote reference before its close notification, so
// no reference outlives the ORB that carries it. Each address is looked up in
// its own naming service.

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "common/Registry.h"
#include "database/DatabaseFactory.h"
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

std::recursive_mutex& OrbMutex()
{
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

CORBA::ORB_ptr processOrb = CORBA::ORB::_nil();
bool orbStarted = false;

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

// With OrbMutex held.
void StopUnusedOrb()
{
    if (!Instances().Empty())
        return;
    StopORB(processOrb);
    orbStarted = false;
}

void OnCORBAInstanceClosed(IDatabase* db)
{
    std::lock_guard<std::recursive_mutex> lock(OrbMutex());
    Instances().Remove(db);
    StopUnusedOrb();
}

bool EnsureOrb(const std::string& host, unsigned int port)
{
    if (orbStarted)
        return true;
    orbStarted = true;
    std::vector<std::string> args{"", "-ORBInitRef",
                                  "NameService=corbaloc::" + host + ":" + std::to_string(port) + "/NameService"};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    if (StartORB(processOrb, argc, argv.data()))
        return true;
    orbStarted = false;
    return false;
}

CosNaming::NamingContext_ptr NamingService(const std::string& host, unsigned int port)
{
    try {
        std::string address = "corbaloc::" + host + ":" + std::to_string(port) + "/NameService";
        CORBA::Object_var object = processOrb->string_to_object(address.c_str());
        return CosNaming::NamingContext::_narrow(object);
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
    } catch (...) {
        return DBService::IDatabase::_nil();
    }
}

}  // namespace

namespace Corba {

bool OrbRunning()
{
    std::lock_guard<std::recursive_mutex> lock(OrbMutex());
    return orbStarted && !CORBA::is_nil(processOrb);
}

}  // namespace Corba

IDatabase* DatabaseFactory::CreateCORBAInstance(const char* host, unsigned int port)
{
    try {
        const std::string name = host && *host ? host : "localhost";
        if (!Corba::IsServiceAddress(name, port))
            return nullptr;
        const std::string key = name + ":" + std::to_string(port);

        std::lock_guard<std::recursive_mutex> orbLock(OrbMutex());
        {
            CorbaRegistry::Lock lock;
            if (DatabaseCORBAImpl* registered = Instances().Take(key, lock))
                return registered;
        }
        if (!EnsureOrb(name, port))
            return nullptr;
        CosNaming::NamingContext_var naming = NamingService(name, port);
        if (CORBA::is_nil(naming)) {
            StopUnusedOrb();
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
        CorbaRegistry::Lock lock;
        Instances().Take(key, lock);
        Instances().Add(instance, key, lock);
        lock.unlock();
        instance->SetCloseCallback(&OnCORBAInstanceClosed);
        return instance;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace Vaultra
