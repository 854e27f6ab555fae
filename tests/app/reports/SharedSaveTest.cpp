// Three processes saving one report file at once, round after round, and a
// named pipe put in its place now and then as another program might: a save
// that says it saved had its own file in place, a save that says it failed
// leaves no trace, and the pipe is never replaced.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/reports/XmlFile.h"
#include "app/reports/XmlFileTesting.h"
#include "tests/support/BlockedThread.h"
#include "tests/support/TempFolder.h"

namespace {

using ReportXml::Testing::SaveStep;
using TestSupport::ReadFile;

const int kSavers = 3;
const int kRounds = 600;

// What the savers tell the test, in memory shared with them.
struct Board {
    // The round in which the first saver to reach a checked target puts the
    // pipe there; -1 once it has.
    std::atomic<int> pipeRound;
    bool saved[kRounds][kSavers];
    // Set by a save that had its file in place: whether the target then held
    // that saver's content.
    std::atomic<int> placed[kRounds][kSavers];  // 0 never, 1 its own, 2 something else
};

// Each round's content of each saver, told apart by the test.
std::string ContentOf(int round, int saver)
{
    return "<Report round=\"" + std::to_string(round) + "\" saver=\"" + std::to_string(saver) + "\"/>\r\n";
}

// The saver process's own state, for its hook.
struct Saver {
    Board* board = nullptr;
    int me = 0;
    int round = 0;
    std::string pipe;
} saver;

void AtStep(SaveStep step, const std::string& target)
{
    if (step == SaveStep::Checked) {
        int expected = saver.round;
        if (saver.board->pipeRound.compare_exchange_strong(expected, -1))
            (void)rename(saver.pipe.c_str(), target.c_str());
    } else {
        struct stat st;
        const bool own = lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                         ReadFile(target) == ContentOf(saver.round, saver.me);
        saver.board->placed[saver.round][saver.me] = own ? 1 : 2;
    }
    // Lets the others run where they could overtake this save.
    sched_yield();
}

// Saves once each time the test says so, until the test closes `go`.
[[noreturn]] void RunSaver(Board* board, int me, int go, int done, const std::string& target, const std::string& pipe)
{
    saver = {board, me, 0, pipe};
    ReportXml::Testing::SetSaveStepHook(AtStep);
    int round = 0;
    while (read(go, &round, sizeof round) == sizeof round) {
        saver.round = round;
        board->saved[round][me] = ReportXml::SaveBytes(ContentOf(round, me), target.c_str());
        if (write(done, "", 1) != 1)
            _exit(1);
    }
    _exit(0);
}

struct Channel {
    int go = -1;
    int done = -1;
    pid_t pid = -1;
};

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SharedSave, EverySaveThatSaysSoHadItsFileInPlaceAndNoOtherLeavesATrace)
{
    TestSupport::TempFolder folder;
    const std::string reports = folder.File("reports");
    ASSERT_EQ(mkdir(reports.c_str(), 0700), 0);
    const std::string target = reports + "/fuel.rep";
    const std::string pipe = folder.File("pipe");

    void* shared = mmap(nullptr, sizeof(Board), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    Board* board = new (shared) Board();
    board->pipeRound = -1;

    std::vector<Channel> savers(kSavers);
    for (int me = 0; me < kSavers; ++me) {
        int go[2], done[2];
        ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(done, O_CLOEXEC), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Only the test may hold the other ends, or the savers never see
            // the end of the rounds.
            for (int other = 0; other < me; ++other)
                close(savers[other].go);
            close(go[1]);
            close(done[0]);
            RunSaver(board, me, go[0], done[1], target, pipe);
        }
        close(go[0]);
        close(done[1]);
        savers[me] = {go[1], done[0], pid};
    }

    int pipeRounds = 0;
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        // Most rounds replace the file; some start without one; in some a
        // pipe is put in its place after a save has checked it last. (Where
        // there is none, the pipe could replace a file just created, before
        // its save looks at it.)
        const bool startsMissing = round % 7 == 3;
        const bool withPipe = !startsMissing && round % 5 == 4;
        if (startsMissing)
            (void)unlink(target.c_str());
        else
            std::ofstream(target, std::ios::binary | std::ios::trunc) << "before round " << round;
        const std::string before = ReadFile(target);
        struct stat pipeNode {};
        if (withPipe) {
            ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
            ASSERT_EQ(lstat(pipe.c_str(), &pipeNode), 0);
            board->pipeRound = round;
        }

        for (const Channel& channel : savers)
            ASSERT_EQ(write(channel.go, &round, sizeof round), ssize_t(sizeof round));
        for (const Channel& channel : savers) {
            char byte;
            ASSERT_EQ(read(channel.done, &byte, 1), 1) << "a saver died";
        }

        const std::string where = "round " + std::to_string(round);
        std::vector<std::string> savedContents;
        for (int me = 0; me < kSavers; ++me) {
            const int placed = board->placed[round][me];
            if (board->saved[round][me]) {
                savedContents.push_back(ContentOf(round, me));
                EXPECT_EQ(placed, 1) << where << ", saver " << me << ": saved, but its file was not in place";
            } else {
                EXPECT_EQ(placed, 0) << where << ", saver " << me << ": failed, but its file was in place";
            }
        }
        const bool pipePut = withPipe && board->pipeRound == -1;
        board->pipeRound = -1;
        struct stat now {};
        if (pipePut) {
            ++pipeRounds;
            ASSERT_EQ(lstat(target.c_str(), &now), 0) << where;
            EXPECT_TRUE(S_ISFIFO(now.st_mode) && now.st_ino == pipeNode.st_ino)
                << where << ": the pipe put at the file was replaced";
            ASSERT_EQ(unlink(target.c_str()), 0);
            EXPECT_EQ(Entries(reports), std::vector<std::string>{}) << where << ": a save left a trace";
            continue;
        }
        if (withPipe)
            (void)unlink(pipe.c_str());
        const std::string after = lstat(target.c_str(), &now) == 0 ? ReadFile(target) : "(missing)";
        EXPECT_TRUE(savedContents.empty() || S_ISREG(now.st_mode)) << where;
        if (savedContents.empty()) {
            EXPECT_EQ(after, startsMissing ? "(missing)" : before)
                << where << ": no save succeeded, yet the file changed";
        } else {
            EXPECT_NE(std::find(savedContents.begin(), savedContents.end(), after), savedContents.end())
                << where << ": the file holds " << after << ", which no successful save wrote";
        }
        const std::vector<std::string> expected =
            startsMissing && savedContents.empty() ? std::vector<std::string>{} : std::vector<std::string>{"fuel.rep"};
        EXPECT_EQ(Entries(reports), expected) << where << ": a save left a trace";
    }

    for (Channel& channel : savers) {
        close(channel.go);
        int status = 0;
        EXPECT_EQ(waitpid(channel.pid, &status, 0), channel.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        close(channel.done);
    }
    EXPECT_GT(pipeRounds, 0) << "no pipe was ever put at the file";
    munmap(shared, sizeof(Board));
}

// A save whose turn another keeps (a program stopped halfway through its own
// save of the file) fails after the turn wait, leaving the file as it was;
// once the other lets go, it saves.
TEST(SharedSave, FailsWhileAnotherKeepsItsTurn)
{
    TestSupport::TempFolder folder;
    const std::string target = folder.File("fuel.rep");
    std::ofstream(target, std::ios::binary) << "old";
    const int other = open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    ReportXml::Testing::SetTurnWait(std::chrono::milliseconds(1));
    bool saved = true;
    EXPECT_TRUE(TestSupport::OtherThreadGetsThrough([&] { saved = ReportXml::SaveBytes("new", target.c_str()); },
                                                    [&] { flock(other, LOCK_UN); }))
        << "the save waited for its turn";
    ReportXml::Testing::SetTurnWait(ReportXml::Testing::kDefaultTurnWait);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"fuel.rep"}) << "a save left a trace";

    close(other);
    EXPECT_TRUE(ReportXml::SaveBytes("new", target.c_str()));
    EXPECT_EQ(ReadFile(target), "new");
}

}  // namespace
