// A process of the tests of locks that a killed process leaves in the
// embedded engine's lock folder. Every connect goes through the factory.
//   hold <database>           connects (creating it), then makes
//                             "<database>.held" and waits until killed
//   churn <folder>            connects to new databases in <folder>, one after
//                             another, until killed
//   connect <database> <ms>   connects (creating it), waiting at most <ms> for
//                             the folders; exit status 0 connected, 1 refused

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/InterfacePtr.h"
#include "database/DatabaseFactory.h"
#include "database/DatabaseTesting.h"

namespace {

Common::InterfacePtr<Vaultra::IDatabase> Connect(const std::string& path)
{
    return Vaultra::DatabaseFactory::CreateLocalInstance("", path.c_str(), "SYSDBA", "", true);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "hold" && argc == 3) {
        Common::InterfacePtr<Vaultra::IDatabase> database = Connect(argv[2]);
        if (!database)
            return 1;
        std::ofstream(std::string(argv[2]) + ".held") << getpid();
        for (;;)
            pause();
    }
    if (mode == "churn" && argc == 3) {
        for (unsigned n = 0;; ++n) {
            const std::string path = std::string(argv[2]) + "/churn-" + std::to_string(n) + ".fdb";
            Common::InterfacePtr<Vaultra::IDatabase> database = Connect(path);
            if (database)
                database->Disconnect();
            std::remove(path.c_str());
        }
    }
    if (mode == "connect" && argc == 4) {
        Vaultra::Testing::SetFolderWaitLimit(unsigned(std::atoi(argv[3])));
        Common::InterfacePtr<Vaultra::IDatabase> database = Connect(argv[2]);
        return database ? 0 : 1;
    }
    std::fprintf(stderr, "usage: %s hold <database> | churn <folder> | connect <database> <ms>\n", argv[0]);
    return 64;
}
