// Saving and loading the report file and the report list when the disk, the
// path or the content is hostile: a failed save keeps the old file, a bad
// file is refused without harm to the process.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/reports/Report.h"
#include "app/reports/ReportList.h"
#include "app/reports/XmlFile.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WithoutAccessOverride.h"

namespace {

using TestSupport::ReadFile;
using TestSupport::TempFolder;

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> FolderEntries(const TempFolder& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    return names;
}

Report ReportOfVariables(size_t count)
{
    Report report;
    report.Name = "fuel";
    for (size_t i = 0; i < count; ++i) {
        VariableDescriptor d;
        d.SourceType = 3;
        d.Name = "variable " + std::to_string(i);
        d.Color = "#00ff00";
        report.Variables.push_back(d);
    }
    return report;
}

// Runs `save` in a child process whose files may not grow beyond `limit`
// bytes; a write past it fails with EFBIG instead of killing the child.
// True when the save reported success.
bool SavesWithinFileSizeLimit(rlim_t limit, const std::function<bool()>& save)
{
    pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl = {limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0)
            _exit(3);
        _exit(save() ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_NE(WEXITSTATUS(status), 3) << "setrlimit failed";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(XmlFile, FailedSaveKeepsTheReportFileAndLeavesNoTemporaryFile)
{
    TempFolder folder;
    const std::string path = folder.File("fuel.rep");
    ASSERT_TRUE(ReportOfVariables(1).save(path));
    const std::string before = ReadFile(path);
    ASSERT_LT(before.size(), 4096u);

    const Report larger = ReportOfVariables(200);
    EXPECT_FALSE(SavesWithinFileSizeLimit(4096, [&] { return larger.save(path); }));
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"fuel.rep"});

    // The same save with room to spare replaces the file.
    EXPECT_TRUE(SavesWithinFileSizeLimit(1 << 20, [&] { return larger.save(path); }));
    Report read;
    ASSERT_TRUE(read.load(path));
    EXPECT_FALSE(read.differs(larger));
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"fuel.rep"});
}

TEST(XmlFile, FailedSaveKeepsTheReportList)
{
    TempFolder folder;
    const std::string path = folder.File("Report.dat");
    ASSERT_TRUE(writeReportList(path, {"a.rep", "b.rep"}));
    const std::string before = ReadFile(path);

    std::vector<std::string> many(500, "/home/operator/reports/a rather long report name.rep");
    EXPECT_FALSE(SavesWithinFileSizeLimit(4096, [&] { return writeReportList(path, many); }));
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"Report.dat"});
    std::vector<std::string> read;
    ASSERT_TRUE(readReportList(path, read));
    EXPECT_EQ(read, (std::vector<std::string>{"a.rep", "b.rep"}));
}

TEST(XmlFile, SaveKeepsTheModeOfTheFileItReplaces)
{
    TempFolder folder;
    const std::string path = folder.File("Report.dat");
    ASSERT_TRUE(writeReportList(path, {"a.rep"}));
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    ASSERT_TRUE(writeReportList(path, {"b.rep"}));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// Renaming over a file needs only the folder's permission: a file its user
// may not write (someone else's, or read-only) is left as it was, as writing
// it in place always left it. Run by root, the test sheds the right to
// override permissions, so that root's read-only file is one it may not write.
TEST(XmlFile, SaveRefusesAFileItsUserMayNotWrite)
{
    TempFolder folder;
    const std::string path = folder.File("fuel.rep");
    const std::pair<const char*, std::function<bool()>> saves[] = {
        {"a report", [&] { return ReportOfVariables(2).save(path); }},
        {"the report list", [&] { return writeReportList(path, {"a.rep"}); }},
        {"an export", [&] { return ReportXml::SaveBytes("a;b\r\n", path.c_str()); }},
    };
    ASSERT_TRUE(ReportOfVariables(1).save(path));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const std::string before = ReadFile(path);
    struct stat was;
    ASSERT_EQ(stat(path.c_str(), &was), 0);
    {
        TestSupport::WithoutAccessOverride asOrdinaryUser;
        for (const auto& [what, save] : saves)
            EXPECT_FALSE(save()) << what;
    }
    struct stat is;
    ASSERT_EQ(stat(path.c_str(), &is), 0);
    EXPECT_EQ(is.st_ino, was.st_ino);
    EXPECT_EQ(is.st_uid, was.st_uid);
    EXPECT_EQ(is.st_mode & 07777, 0444u);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"fuel.rep"});

    // Writable, it is replaced.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    TestSupport::WithoutAccessOverride asOrdinaryUser;
    for (const auto& [what, save] : saves)
        EXPECT_TRUE(save()) << what;
}

TEST(XmlFile, SaveThroughALinkReplacesTheFileLinkedTo)
{
    TempFolder folder;
    const std::string real = folder.File("real.dat");
    const std::string link = folder.File("Report.dat");
    ASSERT_TRUE(writeReportList(real, {"a.rep"}));
    ASSERT_EQ(symlink("real.dat", link.c_str()), 0);
    ASSERT_TRUE(writeReportList(link, {"b.rep"}));
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::vector<std::string> read;
    ASSERT_TRUE(readReportList(real, read));
    EXPECT_EQ(read, std::vector<std::string>{"b.rep"});
}

struct NodeIdentity {
    dev_t device;
    ino_t inode;
    mode_t type;
};

NodeIdentity Identity(const std::string& path)
{
    struct stat st = {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return {st.st_dev, st.st_ino, mode_t(st.st_mode & S_IFMT)};
}

// A save never puts a file in the place of a named pipe or a device node,
// named directly or through a link: it fails and leaves the node as it was.
TEST(XmlFile, SaveRefusesTargetsThatAreNotRegularFiles)
{
    TempFolder folder;
    std::vector<std::pair<std::string, std::string>> nodes;  // what, name
    ASSERT_EQ(mkfifo(folder.File("fifo").c_str(), 0600), 0);
    nodes.emplace_back("a named pipe", "fifo");
    // The numbers of the null device, made only here, in the test's folder.
    if (mknod(folder.File("device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        nodes.emplace_back("a device node", "device");
    ASSERT_EQ(symlink("fifo", folder.File("link-to-fifo").c_str()), 0);
    nodes.emplace_back("a link to a named pipe", "link-to-fifo");
    auto sortedEntries = [&] {
        std::vector<std::string> names = FolderEntries(folder);
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> entries = sortedEntries();

    for (const auto& [what, name] : nodes) {
        const std::string path = folder.File(name);
        const NodeIdentity before = Identity(path);
        EXPECT_FALSE(writeReportList(path, {"a.rep"})) << what;
        EXPECT_FALSE(ReportOfVariables(1).save(path)) << what;
        const NodeIdentity after = Identity(path);
        EXPECT_EQ(after.inode, before.inode) << what;
        EXPECT_EQ(after.device, before.device) << what;
        EXPECT_EQ(after.type, before.type) << what;
    }
    EXPECT_EQ(Identity(folder.File("fifo")).type, mode_t(S_IFIFO));
    EXPECT_EQ(sortedEntries(), entries) << "no temporary file is left behind";
    if (nodes.size() < 3)
        GTEST_SKIP() << "mknod is not permitted here (not root?): the device node case did not run";
}

// Puts a named pipe at the target while a save opens its temporary file
// beside it, after its first look at the target: the save waits in that open
// (a permission event) until the pipe is there. Needs the right to watch
// files so (root); Usable() tells.
class PipeSlippedIn {
public:
    PipeSlippedIn(const TempFolder& folder, const std::string& name)
        : pipe_(folder.File("slipped-in")), target_(folder.File(name)), temporaries_(folder.File(name) + ".")
    {
        events_ = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
        if (events_ < 0 || pipe2(stop_, O_CLOEXEC) != 0 || mkfifo(pipe_.c_str(), 0600) != 0)
            return;
        if (fanotify_mark(events_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD, folder.Path().c_str()) !=
            0)
            return;
        thread_ = std::thread([this] { Run(); });
    }
    ~PipeSlippedIn()
    {
        if (thread_.joinable()) {
            (void)!write(stop_[1], "", 1);
            thread_.join();
        }
        for (int fd : {events_, stop_[0], stop_[1]})
            if (fd >= 0)
                close(fd);
    }
    PipeSlippedIn(const PipeSlippedIn&) = delete;
    PipeSlippedIn& operator=(const PipeSlippedIn&) = delete;

    bool Usable() const { return thread_.joinable(); }

private:
    void Run()
    {
        alignas(fanotify_event_metadata) char buffer[4096];
        for (;;) {
            pollfd waits[2] = {{events_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(waits, 2, -1) < 0 || waits[1].revents)
                return;
            const ssize_t got = read(events_, buffer, sizeof buffer);
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (ssize_t left = got; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (OpensATemporary(event->fd))
                    rename(pipe_.c_str(), target_.c_str());
                // Every opener goes on.
                fanotify_response allow{event->fd, FAN_ALLOW};
                (void)!write(events_, &allow, sizeof allow);
                close(event->fd);
            }
        }
    }

    bool OpensATemporary(int fd) const
    {
        char path[4096] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        if (readlink(link.c_str(), path, sizeof path - 1) <= 0)
            return false;
        const std::string opened = path;
        return opened.rfind(temporaries_, 0) == 0 && opened.size() > 4 &&
               opened.compare(opened.size() - 4, 4, ".tmp") == 0;
    }

    std::string pipe_, target_, temporaries_;
    int events_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

// What is put at the target while a save writes is never replaced: neither in
// place of the file the save had seen nor where there was none.
TEST(XmlFile, SaveLeavesANamedPipePutThereMeanwhile)
{
    for (const bool existed : {true, false}) {
        TempFolder folder;
        if (existed) {
            ASSERT_TRUE(writeReportList(folder.File("Report.dat"), {"old.rep"}));
        }
        {
            PipeSlippedIn pipe(folder, "Report.dat");
            if (!pipe.Usable()) {
                GTEST_SKIP() << "no permission events here (not root?): the file cannot be swapped mid-save";
            }
            EXPECT_FALSE(writeReportList(folder.File("Report.dat"), {"new.rep"})) << existed;
        }
        EXPECT_EQ(Identity(folder.File("Report.dat")).type, mode_t(S_IFIFO)) << existed;
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"Report.dat"}) << "a temporary file is left";
    }
}

std::string Repeated(const std::string& part, size_t times)
{
    std::string text;
    text.reserve(part.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += part;
    return text;
}

// Every file here must be refused by both readers, leaving what they fill
// unchanged, and must not harm the process.
void ExpectRefusedByBothReaders(const std::string& path, const std::string& what)
{
    Report report = ReportOfVariables(2);
    const Report original = report;
    EXPECT_FALSE(report.load(path)) << what;
    EXPECT_FALSE(report.differs(original)) << what;

    std::vector<std::string> paths = {"kept.rep"};
    EXPECT_FALSE(readReportList(path, paths)) << what;
    EXPECT_EQ(paths, std::vector<std::string>{"kept.rep"}) << what;
}

TEST(XmlFile, FoldersHugeAndSpecialFilesAreRefused)
{
    TempFolder folder;
    ExpectRefusedByBothReaders(folder.Path(), "a folder");

    const std::string sparse = folder.File("huge.rep");
    int fd = open(sparse.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t(100) << 30), 0) << "no sparse file of 100 GB here";
    close(fd);
    ExpectRefusedByBothReaders(sparse, "a sparse file of 100 GB");

    // Well-formed, but larger than any real report or list.
    const std::string padded = folder.File("padded.rep");
    WriteFile(padded, "<Report><Name>x</Name></Report><!--" + std::string(8 << 20, ' ') + "-->");
    ExpectRefusedByBothReaders(padded, "a padded file of 8 MB");

    // Opening must not wait for a writer.
    const std::string fifo = folder.File("fifo.rep");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ExpectRefusedByBothReaders(fifo, "a named pipe");
}

TEST(XmlFile, DeeplyNestedDocumentsAreRefusedBeforeParsing)
{
    const size_t depth = 50000;
    const std::vector<std::pair<std::string, std::string>> documents = {
        {"plain elements", Repeated("<a>", depth)},
        {"closed elements", "<Report>" + Repeated("<a>", depth) + Repeated("</a>", depth) + "</Report>"},
        {"empty-tag marks inside attribute values", Repeated("<a b=\"/>\">", depth)},
        {"close tags inside attribute values", Repeated("<a b=\"</a>\">", depth)},
        {"close tags inside declarations", Repeated("<a><?xml v=\"></a>\"?>", depth)},
        {"close tags after comments", Repeated("<a><!-- </a> -->", depth)},
    };
    TempFolder folder;
    for (const auto& [what, text] : documents) {
        const std::string path = folder.File("deep.rep");
        WriteFile(path, text);
        ExpectRefusedByBothReaders(path, what);
    }
}

TEST(XmlFile, ModeratelyNestedContentStillLoads)
{
    TempFolder folder;
    const std::string path = folder.File("note.rep");
    WriteFile(path, "<Report><Name>n</Name><Note>" + Repeated("<b x=\"1\">", 20) + Repeated("</b>", 20) +
                        "</Note></Report><Variables><Variable><Name a='1'/></Variable></Variables>");
    Report report;
    ASSERT_TRUE(report.load(path));
    EXPECT_EQ(report.Name, "n");
    EXPECT_EQ(report.Variables.size(), 1u);
}

}  // namespace
