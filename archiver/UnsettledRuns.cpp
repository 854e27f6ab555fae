#include "archiver/UnsettledRuns.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/Credentials.h"
#include "common/FileLock.h"
#include "common/Paths.h"

namespace ArchiverService {

namespace {

// Another process holds the file for one read or write at most.
const std::chrono::milliseconds kLockPatience(5000);

bool WriteAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += size_t(n);
    }
    return true;
}

class LockedFile {
public:
    explicit LockedFile(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        locked_ = fd_ >= 0 && Common::LockFileWithin(fd_, kLockPatience) != Common::FileLockResult::Busy;
    }
    ~LockedFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    bool Locked() const { return locked_; }

private:
    int fd_;
    bool locked_ = false;
};

}  // namespace

UnsettledRuns::UnsettledRuns(std::string path) : path_(std::move(path)) {}

std::string UnsettledRuns::DatabaseKey(int connectionType, const std::string& server, int port,
                                       const std::string& database)
{
    std::string key = std::to_string(connectionType) + " " + std::to_string(port) + " " +
                      Common::WithoutCredentials(server) + " " + database;
    for (char& c : key) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return key;
}

bool UnsettledRuns::Load(Runs& runs) const
{
    std::ifstream file(path_);
    if (!file) {
        // None yet.
        return ::access(path_.c_str(), F_OK) != 0 && errno == ENOENT;
    }
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        int sn = 0;
        UnsettledRun run;
        size_t lists = 0;
        fields >> sn >> run.confirmed.framePtr >> run.confirmed.rotationCount >> run.confirmed.sessionID >> lists;
        for (size_t i = 0; fields && i < lists; ++i) {
            SentList list;
            fields >> list.run >> list.table >> list.group >> list.count >> list.hash >> list.earliest >> list.latest >>
                list.before >> list.beforeHash;
            run.sent.push_back(list);
        }
        std::string database;
        if (!fields || fields.get() != ' ' || !std::getline(fields, database))
            return false;
        runs[{database, sn}] = run;
    }
    return file.eof();
}

bool UnsettledRuns::Save(const Runs& runs) const
{
    std::string text;
    for (const auto& entry : runs) {
        const UnsettledRun& run = entry.second;
        text += std::to_string(entry.first.second) + " " + std::to_string(run.confirmed.framePtr) + " " +
                std::to_string(run.confirmed.rotationCount) + " " + std::to_string(run.confirmed.sessionID);
        text += " " + std::to_string(run.sent.size());
        for (const SentList& list : run.sent)
            text += " " + std::to_string(list.run) + " " + std::to_string(list.table) + " " +
                    std::to_string(list.group) + " " + std::to_string(list.count) + " " + std::to_string(list.hash) +
                    " " + std::to_string(list.earliest) + " " + std::to_string(list.latest) + " " +
                    std::to_string(list.before) + " " + std::to_string(list.beforeHash);
        text += " " + entry.first.first + "\n";
    }
    // Whole or not at all: a new file, on the disk before it takes the name.
    const std::string temporary = path_ + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    const int folder = ::open(Common::FolderToOpen(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

template <class Change>
bool UnsettledRuns::Update(Change&& change)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (path_.empty()) {
        change(inMemory_);
        return true;
    }
    if (!Common::MakeOwnFolders(Common::FolderToOpen(path_)))
        return false;
    LockedFile locked(path_ + ".lock");
    if (!locked.Locked())
        return false;
    Runs runs;
    if (!Load(runs))
        return false;
    return !change(runs) || Save(runs);
}

bool UnsettledRuns::Find(const std::string& database, int sn, bool& found, UnsettledRun& run)
{
    found = false;
    return Update([&](Runs& runs) {
        const auto it = runs.find({database, sn});
        found = it != runs.end();
        if (found)
            run = it->second;
        return false;
    });
}

bool UnsettledRuns::Put(const std::string& database, int sn, const UnsettledRun& run)
{
    return Update([&](Runs& runs) {
        runs[{database, sn}] = run;
        return true;
    });
}

bool UnsettledRuns::Remove(const std::string& database, int sn)
{
    return Update([&](Runs& runs) { return runs.erase({database, sn}) > 0; });
}

}  // namespace ArchiverService
