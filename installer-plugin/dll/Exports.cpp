// The plug-in's four functions. Each runs its edit on a worker thread of its
// own, which it waits for: the edit gets a thread in COM's multithreaded
// apartment whatever the installer's thread has set up.

#include <objbase.h>
#include <process.h>
#include <windows.h>

#include <string>

#include "installer-plugin/Operations.h"
#include "installer-plugin/dll/CurrentFolder.h"
#include "installer-plugin/dll/InstallerPluginApi.h"

namespace {

enum class Edit { InstallReport, UninstallReport, InstallMap, UninstallMap };

struct Call {
    Edit edit;
    InstallerStackEntry** stackTop;
};

// Reads the top entry (the list path) and the one below it without taking
// either off: the installer's stack stays exactly as it was. Only the
// uninstalling of a map needs no second entry; with fewer entries than an
// edit needs, it does nothing.
void RunEdit(const Call& call)
{
    const InstallerStackEntry* top = call.stackTop ? *call.stackTop : nullptr;
    if (!top)
        return;
    const std::string listPath = top->text;
    if (call.edit == Edit::UninstallMap) {
        Plinsto::ClearMapFile(listPath);
        return;
    }
    if (!top->next)
        return;
    const std::string argument = top->next->text;
    switch (call.edit) {
    case Edit::InstallReport:
        Plinsto::AddReport(listPath, argument, Plinsto::CurrentFolder());
        break;
    case Edit::UninstallReport:
        Plinsto::RemoveReport(listPath, argument, Plinsto::CurrentFolder());
        break;
    case Edit::InstallMap:
        Plinsto::SetMapFile(listPath, argument);
        break;
    case Edit::UninstallMap:
        break;
    }
}

unsigned __stdcall Worker(void* argument)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    try {
        RunEdit(*static_cast<const Call*>(argument));
    } catch (...) {
        // Nothing may escape into the installer; the files stay as they were.
    }
    return 0;
}

// Returns once the worker has ended; when no worker can be started the call
// does nothing.
void RunOnWorker(Edit edit, InstallerStackEntry** stackTop)
{
    Call call{edit, stackTop};
    uintptr_t thread = _beginthreadex(nullptr, 0, Worker, &call, 0, nullptr);
    if (thread == 0)
        return;
    HANDLE handle = reinterpret_cast<HANDLE>(thread);
    WaitForSingleObject(handle, INFINITE);
    CloseHandle(handle);
}

}  // namespace

INSTALLER_PLUGIN_FUNCTION(InstallReport)
{
    RunOnWorker(Edit::InstallReport, stackTop);
}

INSTALLER_PLUGIN_FUNCTION(UninstallReport)
{
    RunOnWorker(Edit::UninstallReport, stackTop);
}

INSTALLER_PLUGIN_FUNCTION(InstallMap)
{
    RunOnWorker(Edit::InstallMap, stackTop);
}

INSTALLER_PLUGIN_FUNCTION(UninstallMap)
{
    RunOnWorker(Edit::UninstallMap, stackTop);
}
