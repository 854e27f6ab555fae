#include "database/firebird/EngineFileName.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "database/firebird/Error.h"

namespace Vaultra {
namespace Fb {

namespace {

// Closes a descriptor it is given, unless released.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

struct Candidate {
    std::string parent;
    std::string name;
};

// "$XDG_RUNTIME_DIR/norvath-links", then "norvath-links-<uid>" in $TMPDIR,
// else in /tmp.
std::vector<Candidate> Candidates()
{
    std::vector<Candidate> candidates;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        candidates.push_back({runtime, "norvath-links"});
    const char* tmp = std::getenv("TMPDIR");
    candidates.push_back({tmp && tmp[0] == '/' ? tmp : "/tmp", "norvath-links-" + std::to_string(::geteuid())});
    return candidates;
}

// Why nobody but the user and root can put another folder in place of one
// in `folder`; empty when it is so.
std::string ParentProblem(const struct stat& folder)
{
    if (!S_ISDIR(folder.st_mode))
        return "not a folder";
    if (folder.st_uid == ::geteuid() && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return std::string();
    // Like /tmp: others may add entries, but rename or remove only their own.
    if (folder.st_uid == 0 && (folder.st_mode & S_ISVTX) != 0)
        return std::string();
    return folder.st_uid != ::geteuid() ? "another user's folder" : "others may write in it";
}

// Why the links' folder `folder` cannot be trusted; empty when it can.
std::string FolderProblem(const struct stat& folder)
{
    if (!S_ISDIR(folder.st_mode))
        return "not a folder";
    if (folder.st_uid != ::geteuid())
        return "another user's folder";
    return (folder.st_mode & 077) != 0 ? "others may enter it" : std::string();
}

std::string OpenProblem(int error)
{
    return error == ELOOP || error == ENOTDIR ? "not a folder" : std::strerror(error);
}

// The candidate's folder, made for the user alone when it is missing, opened
// and checked as opened; -1, with the reason added to `problems`, when it
// cannot be trusted.
int OpenLinkFolder(const Candidate& candidate, std::string& problems)
{
    const std::string folder = candidate.parent + "/" + candidate.name;
    std::string problem;
    const Descriptor parent(::open(candidate.parent.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (parent.Get() < 0)
        problem = candidate.parent + ": " + OpenProblem(errno);
    else if (::fstat(parent.Get(), &info) != 0 || !(problem = ParentProblem(info)).empty())
        problem = candidate.parent + ": " + (problem.empty() ? std::strerror(errno) : problem);
    if (!problem.empty()) {
        problems += (problems.empty() ? "" : "; ") + problem;
        return -1;
    }
    (void)::mkdirat(parent.Get(), candidate.name.c_str(), 0700);
    Descriptor opened(::openat(parent.Get(), candidate.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (opened.Get() < 0)
        problem = OpenProblem(errno);
    else if (::fstat(opened.Get(), &info) != 0 || !(problem = FolderProblem(info)).empty())
        problem = problem.empty() ? std::strerror(errno) : problem;
    if (!problem.empty()) {
        problems += (problems.empty() ? "" : "; ") + folder + ": " + problem;
        return -1;
    }
    return opened.Release();
}

// The first candidate that can be trusted, opened; -1, with the reasons in
// `problems`, when none can.
int OpenLinkFolder(std::string& problems)
{
    for (const Candidate& candidate : Candidates()) {
        const int folder = OpenLinkFolder(candidate, problems);
        if (folder >= 0)
            return folder;
    }
    return -1;
}

std::string Absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder))
        throw Error("cannot name the working folder of " + path + ": " + std::strerror(errno));
    return std::string(folder) + "/" + path;
}

// One link for each file: its name (in ASCII, no ':' but the last) and a
// hash of its whole path.
std::string LinkName(const std::string& target)
{
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char byte : target) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    std::string name = target.substr(target.rfind('/') + 1, 200);
    for (char& letter : name)
        if (letter == ':' || (unsigned char)letter >= 0x80)
            letter = '_';
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "-%016" PRIx64 ":", hash);
    return name + suffix;
}

std::string LinkTarget(int folder, const std::string& link)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(folder, link.c_str(), target, sizeof target);
    return length > 0 && size_t(length) < sizeof target ? std::string(target, size_t(length)) : std::string();
}

}  // namespace

bool ReadAsRemote(const std::string& path)
{
    const size_t colon = path.find(':');
    return colon != std::string::npos && colon + 1 < path.size();
}

bool NeedsLink(const std::string& path)
{
    return ReadAsRemote(path) ||
           std::any_of(path.begin(), path.end(), [](const char letter) { return (unsigned char)letter >= 0x80; });
}

EngineFile::EngineFile(const std::string& path) : name_(path)
{
    if (!NeedsLink(path))
        return;
    const std::string target = Absolute(path);
    const std::string link = LinkName(target);
    std::string problems;
    Descriptor folder(OpenLinkFolder(problems));
    if (folder.Get() < 0)
        throw Error("no folder of the user's own for a link to " + path + ": " + problems);
    if (LinkTarget(folder.Get(), link) != target) {
        // Put in place whole: another process may be opening the old one.
        static std::atomic<unsigned> made{0};
        const std::string fresh = link + "." + std::to_string(::getpid()) + "." + std::to_string(made++);
        if (::symlinkat(target.c_str(), folder.Get(), fresh.c_str()) != 0 ||
            ::renameat(folder.Get(), fresh.c_str(), folder.Get(), link.c_str()) != 0) {
            const std::string why = std::strerror(errno);
            ::unlinkat(folder.Get(), fresh.c_str(), 0);
            throw Error("cannot make the link " + link + " to " + path + ": " + why);
        }
    }
    folder_ = folder.Release();
    name_ = "/proc/self/fd/" + std::to_string(folder_) + "/" + link;
}

EngineFile::~EngineFile()
{
    if (folder_ >= 0)
        ::close(folder_);
}

std::string LinkFolderProblem()
{
    std::string problems;
    const Descriptor folder(OpenLinkFolder(problems));
    return folder.Get() >= 0 ? std::string() : problems;
}

}  // namespace Fb
}  // namespace Vaultra
