/*
 * Runs the test web service as a child process over a folder of its own. The constructor makes the
 * folder and picks the port once, so restarts keep the same URL. Start hands the server its
 * database path, port-file path and port, then waits until the port file appears.
 */
#include "tests/database/remote/SoapServer.h"

#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

SoapServer::SoapServer(const std::string& folder) : folder_(folder), port_(FreePort())
{
    mkdir(folder_.c_str(), 0755);
    chmod(folder_.c_str(), 0755);
}

void SoapServer::Start(const std::vector<std::string>& environment)
{
    const std::string portFile = folder_ + "/port";
    // A port file left from an earlier run would end the wait below at once, before the new
    // process listens.
    unlink(portFile.c_str());
    // The service's own Vaultra.log, apart from the test's.
    std::vector<std::string> env = environment;
    env.push_back("XDG_DATA_HOME=" + folder_);
    process_.Start({NORVATH_SOAP_TEST_SERVER, folder_ + "/service.fdb", portFile, std::to_string(port_)}, env);
    WaitUntilStarted([&] { return access(portFile.c_str(), F_OK) == 0; }, "the test web service");
}

void SoapServer::Kill()
{
    process_.Kill();
}

std::string SoapServer::Url() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/VerdanWebService/VerdanWebService.asmx";
}

}  // namespace TestSupport
