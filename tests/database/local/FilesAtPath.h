#pragma once
// Files an operator may keep at the path a database is wanted at, written as
// their bytes (what the pieces leave out of a file's length is a hole), and
// whether a database may be made over each: only over what a creation killed
// before its first page left, an empty file or one of zeros.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

struct FileAtPath {
    const char* what;
    off_t size;
    std::vector<std::pair<off_t, std::string>> pieces;
    bool createdOver;
};

std::vector<FileAtPath> FilesAtPath();

// Writes `file` at `path`, its holes left unwritten.
void Write(const FileAtPath& file, const std::string& path);

// Whether the file at `path` is still `file`: its length and its pieces.
bool StillThere(const FileAtPath& file, const std::string& path);

}  // namespace TestSupport
