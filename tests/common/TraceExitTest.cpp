#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "common/Cp1251.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

// Runs the child for `library` with the user data folder in `folder`; its
// exit status, or -1 when it did not exit normally.
int RunChild(const std::string& library, const std::string& folder)
{
    TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", folder.c_str());
    std::vector<std::string> arguments = {NORVATH_TRACE_EXIT_CHILD, library, folder};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class TraceLogAtExit : public ::testing::TestWithParam<const char*> {};

// Each library's log ends with its closing line, byte for byte, after a
// process that used it exits normally.
TEST_P(TraceLogAtExit, EndsWithClosingLine)
{
    TestSupport::TempFolder folder;
    const std::string library = GetParam();
    ASSERT_EQ(RunChild(library, folder.Path()), 0);

    const std::string bytes = TestSupport::ReadFile(folder.File("Norvath/" + library + ".log"));
    // The line before it is a whole line of its own.
    const std::string ending = "\r\n" + Common::Utf8ToCp1251("Файл трассировки закрыт.\n");
    ASSERT_GT(bytes.size(), ending.size()) << Common::Cp1251ToUtf8(bytes);
    EXPECT_EQ(bytes.substr(bytes.size() - ending.size()), ending) << Common::Cp1251ToUtf8(bytes);
}

INSTANTIATE_TEST_SUITE_P(EachLibrary, TraceLogAtExit, ::testing::Values("Vaultra", "LowLevelTag", "Archiver"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
