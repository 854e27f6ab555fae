/*
 * Describes files that may already sit at a database path and whether a database may be created
 * over each, and lets a test lay one down and later check it is untouched. FilesAtPath builds each
 * description as a length plus byte pieces at offsets, and whatever the pieces leave uncovered is
 * a hole. Write recreates the file from a description, and StillThere reopens the path and
 * compares it against the same description. Write must run before StillThere for the comparison to
 * mean anything.
 */
#include "tests/database/local/FilesAtPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace TestSupport {

namespace {

// 1 << 20 = 1048576 bytes, so 48 * kMiB is a 50331648-byte file.
const off_t kMiB = 1 << 20;

// UTF-16BE: every letter of the Latin alphabet begins with a zero byte.
std::string Utf16be(const std::string& ascii)
{
    // Only correct for ASCII input: "AB" becomes "\0A\0B", twice the length.
    std::string wide;
    for (const char letter : ascii) {
        wide += '\0';
        wide += letter;
    }
    return wide;
}

std::string Repeated(const std::string& text, size_t size)
{
    // Whole copies are appended until the size is reached, then cut: Repeated("abc", 7) gives
    // "abcabca", and a size of 0 gives "".
    std::string bytes;
    while (bytes.size() < size)
        bytes += text;
    return bytes.substr(0, size);
}

// Readings below 2^24 as big-endian 32-bit numbers: each begins with a zero.
std::string BigEndianReadings(uint32_t count)
{
    std::string bytes;
    for (uint32_t reading = 0; reading < count; ++reading) {
        // Values stay below 100000, well under 2^24, so the first of the four bytes is always
        // zero: reading 3 gives 111, written 00 00 00 6F.
        const uint32_t value = reading * 37 % 100000;
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += char((value >> shift) & 0xFF);
    }
    return bytes;
}

FileAtPath Plain(const char* what, const std::string& bytes, bool createdOver)
{
    // A single piece at offset 0 covers the whole length, so these files have no hole.
    return {what, off_t(bytes.size()), {{0, bytes}}, createdOver};
}

// What a creation killed before an earlier version of the library renamed
// its files left: the engine's zeros with a few fields of later pages set.
FileAtPath EngineFields()
{
    // The length matches the "zeros written" file; everything outside the ten pieces stays a hole.
    FileAtPath file{"zeros with fields of the engine's pages set", 688128, {}, false};
    for (uint32_t page = 3; page <= 7; ++page) {
        const uint32_t generation = 1;
        // Both fields are copied in host byte order; page 3 sets offsets 24580 and 24588.
        file.pieces.push_back({off_t(page) * 8192 + 4, std::string(reinterpret_cast<const char*>(&generation), 4)});
        file.pieces.push_back({off_t(page) * 8192 + 12, std::string(reinterpret_cast<const char*>(&page), 4)});
    }
    return file;
}

}  // namespace

std::vector<FileAtPath> FilesAtPath()
{
    const std::string text = "Пробег за смену, км; расход топлива, л\n";
    // Each line of these bytes ends in CR LF.
    const std::string cp1251 = "\xcf\xf0\xee\xe1\xe5\xe3 \xe7\xe0 \xf1\xec\xe5\xed\xf3\r\n";
    return {
        Plain("an empty file", "", true),
        Plain("zeros written", std::string(688128, '\0'), true),
        {"zeros with holes", 48 * kMiB, {{16 * kMiB, std::string(8192, '\0')}}, true},
        Plain("UTF-8 text", Repeated(text, 4000), false),
        Plain("Windows-1251 text", Repeated(cp1251, 4000), false),
        Plain("UTF-16BE text", Utf16be(Repeated("Fuel used on the shift, l\n", 6000)), false),
        Plain("big-endian 32-bit readings", BigEndianReadings(3000), false),
        {"8 KiB of zeros with text inside a block", 8192, {{1500, "kept"}}, false},
        {"text after a hole", 48 * kMiB, {{40 * kMiB + 1, "kept"}}, false},
        EngineFields(),
    };
}

void Write(const FileAtPath& file, const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // ftruncate runs first to fix the length, so pieces written inside it leave the gaps as holes;
    // a failed open skips every later step.
    bool written = fd >= 0 && ::ftruncate(fd, file.size) == 0;
    for (const auto& [offset, bytes] : file.pieces)
        written = written && ::pwrite(fd, bytes.data(), bytes.size(), offset) == ssize_t(bytes.size());
    if (fd >= 0)
        ::close(fd);
    if (!written)
        throw std::runtime_error("cannot write " + path);
}

bool StillThere(const FileAtPath& file, const std::string& path)
{
    struct stat info {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // O_NOFOLLOW makes a symbolic link at the path fail the open; a directory or a different
    // length also fails.
    bool same = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == file.size;
    for (const auto& [offset, bytes] : file.pieces) {
        std::string read(bytes.size(), '\0');
        // Holes are not checked, only each piece's bytes; a short read fails the comparison.
        same = same && ::pread(fd, &read[0], read.size(), offset) == ssize_t(read.size()) && read == bytes;
    }
    if (fd >= 0)
        ::close(fd);
    return same;
}

}  // namespace TestSupport
