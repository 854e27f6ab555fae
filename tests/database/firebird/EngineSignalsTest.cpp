// SIGINT and SIGTERM in a process that runs the embedded engine: the engine is
// never shut down under the process, and the signal does what the process
// made it do. Each case runs in a process of its own, started afresh, as the
// engine takes over the signals at its first call.

#include <gtest/gtest.h>

#include <ibase.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>

#include "database/firebird/Attachment.h"
#include "database/firebird/EngineSignals.h"
#include "database/firebird/Transaction.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace Vaultra;

std::shared_ptr<Fb::Attachment> NewDatabase(const std::string& path)
{
    Fb::ConnectionParams params;
    params.database = path;
    params.user = "SYSDBA";
    auto attachment = std::make_shared<Fb::Attachment>(params);
    attachment->Create(Fb::CreationParams());
    return attachment;
}

bool Attaches(const std::string& path)
{
    Fb::ConnectionParams params;
    params.database = path;
    params.user = "SYSDBA";
    try {
        Fb::Attachment(params).Attach();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Without a handler of the process's own the signal ends it, engine or not.
TEST(EngineSignalsTest, ASignalLeftAtItsDefaultEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int number : {SIGINT, SIGTERM}) {
        EXPECT_EXIT(
            {
                // Inherited, it may be ignored (a shell's background job).
                std::signal(number, SIG_DFL);
                std::shared_ptr<Fb::Attachment> attachment;
                {
                    // The engine keeps the file open; the folder goes first.
                    TestSupport::TempFolder folder;
                    attachment = NewDatabase(folder.File("signal.fdb"));
                }
                std::raise(number);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(number), "")
            << "signal " << number;
    }
}

std::atomic<int> ownHandlerRan{0};
std::atomic<bool> shutdownGoesOn{false};

int NoteShutdown(const int, const int, void*)
{
    shutdownGoesOn = true;
    return 0;
}

// 0 when the process's handler ran once and the engine, asked to shut down
// for a signal, kept the attachment and took a new one.
int SignalWithAHandlerOfTheProcess()
{
    std::signal(SIGTERM, [](int) { ++ownHandlerRan; });
    TestSupport::TempFolder folder;
    const std::string path = folder.File("signal.fdb");
    auto attachment = NewDatabase(path);
    ISC_STATUS_ARRAY status;
    fb_shutdown_callback(status, NoteShutdown, fb_shut_preproviders, nullptr);
    std::raise(SIGTERM);
    if (ownHandlerRan != 1)
        return 1;
    // The engine's signal watch asks for this shutdown from a thread of its
    // own, when it has one: that thread can look for its semaphore before the
    // engine has set it and end at once, and then no signal reaches the
    // engine at all. So the watch's call is made here, as the watch makes it.
    if (fb_shutdown(0, fb_shutrsn_signal) == 0 || shutdownGoesOn || Fb::RefusedSignalShutdowns() == 0)
        return 2;
    try {
        Fb::Transaction transaction(attachment);
        transaction.Start();
        transaction.Commit();
    } catch (const std::exception&) {
        return 3;
    }
    return Attaches(path) && !shutdownGoesOn ? 0 : 4;
}

// A program's own handler (an orderly close) runs, and the engine keeps every
// attachment and takes new ones: the program closes its database itself.
TEST(EngineSignalsTest, AHandlerOfTheProcessRunsAndTheEngineStaysUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(SignalWithAHandlerOfTheProcess()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
