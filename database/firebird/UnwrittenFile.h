#pragma once
// What a creation of a database killed before the engine wrote its first page
// leaves at the file's name: an empty file, or one the engine has extended
// with zeros. Every page the engine writes holds more than zeros, so a file
// that is empty or zeros throughout is no database yet, and nothing in it can
// be lost. Any other file is someone's data (a damaged database, a text in
// whatever encoding, readings): it is never replaced.
//
// Only a regular file under the name itself is judged, never what a link
// leads to, and nothing else is opened: a FIFO or a device node could hold
// the open for good. Holes of a sparse file are passed over unread.

#include <sys/types.h>

#include <string>

namespace Vaultra {
namespace Fb {

// The regular file at a path, judged as it was opened and held open, so
// that what is replaced can be told to be what was judged.
class UnwrittenFile {
public:
    explicit UnwrittenFile(const std::string& path);
    ~UnwrittenFile();
    UnwrittenFile(const UnwrittenFile&) = delete;
    UnwrittenFile& operator=(const UnwrittenFile&) = delete;

    // Whether the file was there, regular, and empty or zeros throughout;
    // false when it could not be read through (nothing is known of it).
    bool NoPageWritten() const { return unwritten_; }
    // Whether `name` still names the file judged, and it is still all zeros.
    bool StillAt(const std::string& name) const;

private:
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool unwritten_ = false;
};

// UnwrittenFile(path).NoPageWritten().
bool NoPageWritten(const std::string& path);

}  // namespace Fb
}  // namespace Vaultra
