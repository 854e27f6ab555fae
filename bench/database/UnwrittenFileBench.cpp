// How long a file at a database path takes to judge before a database is
// made over it (held under the folder's lock meanwhile): a 100 GiB sparse
// file of holes only, the same with a few blocks of zeros written through
// it, and 640 KiB of zeros written, as a killed creation leaves. Holes are
// passed over unread, so the sparse files take about as long as the small
// one.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "database/firebird/UnwrittenFile.h"

namespace {

const off_t kGiB = off_t(1) << 30;

// A file of `size` bytes in the temporary folder, with `blocks` blocks of
// 64 KiB of written zeros spread through it, the rest holes.
class SparseFile {
public:
    SparseFile(off_t size, int blocks)
    {
        const char* tmp = std::getenv("TMPDIR");
        path_ = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/unwritten-bench-XXXXXX";
        const int fd = ::mkstemp(&path_[0]);
        const std::string zeros(64 * 1024, '\0');
        bool written = fd >= 0 && ::ftruncate(fd, size) == 0;
        for (int block = 0; block < blocks; ++block)
            written =
                written && ::pwrite(fd, zeros.data(), zeros.size(), size / blocks * block) == ssize_t(zeros.size());
        if (fd >= 0)
            ::close(fd);
        if (!written)
            throw std::runtime_error("cannot write " + path_);
    }
    ~SparseFile() { ::unlink(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

void JudgeFile(benchmark::State& state, off_t size, int blocks)
{
    const SparseFile file(size, blocks);
    for (auto _ : state) {
        const bool unwritten = Vaultra::Fb::NoPageWritten(file.Path());
        if (!unwritten)
            state.SkipWithError("a file of zeros was taken for data");
        benchmark::DoNotOptimize(unwritten);
    }
}

BENCHMARK_CAPTURE(JudgeFile, HolesOnly100GiB, 100 * kGiB, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(JudgeFile, ZerosThrough100GiB, 100 * kGiB, 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(JudgeFile, ZerosWritten640KiB, off_t(655360), 10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
