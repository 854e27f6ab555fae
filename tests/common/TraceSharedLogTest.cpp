// One trace log written by two writers at once: two processes (the desktop
// program and the archiver, or two copies), or two writers of one process
// (each library has its own). They take turns at the log's size limit, so the
// kept files hold the newest records of both, every line whole.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/Cp1251.h"
#include "common/TraceFile.h"
#include "tests/common/TraceWriterLedger.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

using Common::Tracing::TraceFile;
using TestSupport::ReadFile;
using TraceTest::kRecordsEach;
using TraceTest::kWriters;
using TraceTest::Ledger;

// About twenty files' worth of records from both writers together.
const size_t kLimit = 16 << 10;

// The ledger in a file that the writers' processes map too.
class SharedLedger {
public:
    explicit SharedLedger(const std::string& path) : path_(path)
    {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ftruncate(fd, sizeof(Ledger)) != 0)
            throw std::runtime_error("no ledger file");
        void* shared = mmap(nullptr, sizeof(Ledger), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (shared == MAP_FAILED)
            throw std::runtime_error("the ledger cannot be mapped");
        ledger_ = static_cast<Ledger*>(shared);
    }
    ~SharedLedger() { munmap(ledger_, sizeof(Ledger)); }
    SharedLedger(const SharedLedger&) = delete;
    SharedLedger& operator=(const SharedLedger&) = delete;

    const std::string& Path() const { return path_; }
    Ledger& Get() { return *ledger_; }

private:
    std::string path_;
    Ledger* ledger_ = nullptr;
};

pid_t SpawnWriter(const std::string& log, int writer, const std::string& ledger)
{
    std::vector<std::string> arguments = {NORVATH_TRACE_WRITER_CHILD, log, std::to_string(writer),
                                          std::to_string(kLimit), ledger};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

void WriteInTwoProcesses(const std::string& log, SharedLedger& ledger)
{
    pid_t children[kWriters];
    for (int writer = 0; writer < kWriters; ++writer) {
        children[writer] = SpawnWriter(log, writer, ledger.Path());
        ASSERT_GT(children[writer], 0);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

void Record(TraceFile& file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Record(TraceFile& file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    file.Record(20, format, args);
    va_end(args);
}

void WriteInOneProcess(const std::string& log, SharedLedger& ledger)
{
    std::vector<std::thread> threads;
    for (int writer = 0; writer < kWriters; ++writer) {
        threads.emplace_back([&, writer] {
            TraceFile file;
            file.SetSizeLimit(kLimit);
            file.SetName(TraceTest::WriterName(writer));
            file.Open("T", 1, 10, log.c_str());
            TraceTest::WriteRecords(ledger.Get(), writer, [&](int record, int otherWritten) {
                Record(file, "record %d after %d", record, otherWritten);
            });
            file.Close();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

struct Line {
    enum Kind { Opening, Closing, Record } kind;
    int writer;
    int record;
    size_t bytes;
};

const std::string kStamp = "\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2}";

// The lines of one file; a failure for anything that is not a whole line.
std::vector<Line> ParseLog(const std::string& bytes, const std::string& what)
{
    static const std::regex opening("T файл трассировки \\(([AB])\\)\\. Создан " + kStamp + "\\.\r\n");
    static const std::regex closing("Файл трассировки закрыт\\.\n");
    static const std::regex record(kStamp + "  \\| \\[([AB])\\] \\(Сообщение\\) - record (\\d+) after \\d+\r\n");
    std::vector<Line> lines;
    for (size_t from = 0; from < bytes.size();) {
        const size_t end = bytes.find('\n', from);
        if (end == std::string::npos) {
            ADD_FAILURE() << what << " ends in a cut-off line: " << Common::Cp1251ToUtf8(bytes.substr(from));
            break;
        }
        const size_t length = end + 1 - from;
        const std::string line = Common::Cp1251ToUtf8(bytes.substr(from, length));
        from = end + 1;
        std::smatch match;
        if (std::regex_match(line, match, opening))
            lines.push_back({Line::Opening, match[1] == "A" ? 0 : 1, -1, length});
        else if (std::regex_match(line, closing))
            lines.push_back({Line::Closing, -1, -1, length});
        else if (std::regex_match(line, match, record))
            lines.push_back({Line::Record, match[1] == "A" ? 0 : 1, std::stoi(match[2]), length});
        else
            ADD_FAILURE() << what << " holds a line that is not whole: " << line;
    }
    return lines;
}

// One writer's part of one file: its opening line, then its records.
struct Section {
    bool opened = false;
    int first = -1;
    int last = -1;
};

// A writer's lines in one file form one section: its opening line, then its
// records in unbroken order; every section ends with a closing line (closing
// lines name no writer, so they are counted).
std::vector<Section> Sections(const std::vector<Line>& lines, const std::string& what)
{
    std::vector<Section> sections(kWriters);
    int openings = 0;
    int closings = 0;
    for (const Line& line : lines) {
        if (line.kind == Line::Closing) {
            ++closings;
            continue;
        }
        Section& section = sections[line.writer];
        const std::string who = what + ", writer " + TraceTest::WriterName(line.writer);
        if (line.kind == Line::Opening) {
            EXPECT_FALSE(section.opened) << who << ": a second opening line";
            section.opened = true;
            ++openings;
            continue;
        }
        EXPECT_TRUE(section.opened) << who << ": record " << line.record << " before the writer's opening line";
        if (section.last >= 0) {
            EXPECT_EQ(line.record, section.last + 1) << who << ": records lost";
        }
        if (section.first < 0)
            section.first = line.record;
        section.last = line.record;
    }
    EXPECT_EQ(closings, openings) << what;
    return sections;
}

size_t Bytes(const std::vector<Line>& lines, Line::Kind kind)
{
    size_t most = 0;
    for (const Line& line : lines)
        if (line.kind == kind)
            most = std::max(most, line.bytes);
    return most;
}

// The log keeps whole files: a record is lost only with the whole file it was
// written to, the one before ".log.1". So the kept records are the newest:
// each writer's run through ".log.1" and ".log" is unbroken and ends with its
// last record, and a record of one writer is kept whenever one of the other's
// written before it began is kept. Each file moved at the limit counted over
// both writers' lines: it was full, and no more than that, give or take the
// other writer's closing line.
void ExpectNewestWholeFilesKept(const std::string& log, const Ledger& ledger)
{
    const std::string previousBytes = ReadFile(log + ".1");
    const std::string currentBytes = ReadFile(log);
    const std::vector<Line> previous = ParseLog(previousBytes, ".log.1");
    const std::vector<Line> current = ParseLog(currentBytes, ".log");
    const std::vector<Section> before = Sections(previous, ".log.1");
    const std::vector<Section> after = Sections(current, ".log");

    std::vector<int> firstKept(kWriters, kRecordsEach);
    for (int writer = 0; writer < kWriters; ++writer) {
        const Section& older = before[writer];
        const Section& newer = after[writer];
        const std::string who = std::string("writer ") + TraceTest::WriterName(writer);
        if (older.last >= 0 && newer.first >= 0) {
            EXPECT_EQ(newer.first, older.last + 1) << who << ": records lost between .log.1 and .log";
        }
        const int last = newer.last >= 0 ? newer.last : older.last;
        if (last >= 0) {
            EXPECT_EQ(last, kRecordsEach - 1) << who << ": its newest records are lost";
        }
        firstKept[writer] = older.first >= 0 ? older.first : newer.first >= 0 ? newer.first : kRecordsEach;
    }
    for (int writer = 0; writer < kWriters; ++writer) {
        const int other = 1 - writer;
        if (firstKept[writer] > 0) {
            EXPECT_LE(ledger.otherWritten[writer][firstKept[writer] - 1], firstKept[other])
                << "record " << firstKept[writer] - 1 << " of writer " << TraceTest::WriterName(writer)
                << " is lost, though a record of the other written before it is kept";
        }
    }
    EXPECT_TRUE(std::any_of(firstKept.begin(), firstKept.end(), [](int first) { return first > 0; }))
        << "the log never moved aside";

    const size_t closing = Bytes(previous, Line::Closing);
    const size_t longest = std::max(Bytes(previous, Line::Record), Bytes(current, Line::Record)) +
                           std::max(Bytes(previous, Line::Opening), Bytes(current, Line::Opening));
    EXPECT_LE(previousBytes.size(), kLimit + (kWriters - 1) * closing);
    EXPECT_LE(currentBytes.size(), kLimit + (kWriters - 1) * closing);
    EXPECT_GT(previousBytes.size() + longest + closing, kLimit) << ".log.1 moved aside before it was full";
}

class SharedTraceLog : public ::testing::TestWithParam<bool> {};

TEST_P(SharedTraceLog, KeepsTheNewestWholeFilesOfBothWriters)
{
    const bool twoProcesses = GetParam();
    TestSupport::TempFolder folder;
    ASSERT_EQ(mkdir(folder.File("Norvath").c_str(), 0700), 0);
    const std::string log = folder.File("Norvath/Test.log");
    SharedLedger ledger(folder.File("ledger"));
    if (twoProcesses)
        WriteInTwoProcesses(log, ledger);
    else
        WriteInOneProcess(log, ledger);

    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("Norvath")))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Test.log", "Test.log.1"}));
    ExpectNewestWholeFilesKept(log, ledger.Get());
}

INSTANTIATE_TEST_SUITE_P(Writers, SharedTraceLog, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "InTwoProcesses" : "InOneProcess";
});

}  // namespace
