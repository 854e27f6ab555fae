/*
 * Starts `count` child processes that share one pipe as their standard input, then writes one byte
 * per started child in a single write and closes the pipe. The function then waits for each child
 * and returns the exit statuses in the order the children started. A child that fails to start is
 * reported as a test failure. It gets no byte and no status, so the result can be shorter than
 * `count`.
 */
#include "tests/database/ConnectChildren.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestSupport {

std::vector<int> RaceConnectChildren(int count, const std::string& server, const std::string& database,
                                     const std::string& password)
{
    int go[2];
    if (::pipe(go) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The read end becomes the child's standard input. The child drops its inherited write
        // end, so the pipe reaches end of file once the parent closes its own copy.
        posix_spawn_file_actions_adddup2(&actions, go[0], 0);
        posix_spawn_file_actions_addclose(&actions, go[1]);
        std::vector<std::string> arguments = {NORVATH_FIRST_CONNECT_CHILD, server, database, password};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(&argument[0]);
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
            children.push_back(pid);
        else
            ADD_FAILURE() << "cannot start " << argv[0];
        posix_spawn_file_actions_destroy(&actions);
    }
    ::close(go[0]);
    // One byte for each: all set off at once.
    const std::string bytes(children.size(), 'g');
    EXPECT_EQ(::write(go[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(go[1]);
    std::vector<int> statuses;
    for (pid_t child : children) {
        int status = 0;
        // A failed wait or a child killed by a signal gives -1.
        statuses.push_back(waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return statuses;
}

}  // namespace TestSupport
