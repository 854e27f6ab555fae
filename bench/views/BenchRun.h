#pragma once
// The start and the last line of a view benchmark: line-buffered output, the
// offscreen platform unless another is set, the month's database opened in
// the C numeric locale, and the process's peak memory, cores and load.

#include <sys/resource.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "bench/reports/MonthDatabase.h"

namespace BenchRun {

// Before the application is made.
inline void prepareOffscreen()
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

// Once the application is made (it sets the locale); null, and said why,
// when the database cannot be opened.
inline Common::InterfacePtr<Vaultra::IDatabase> openMonth()
{
    setlocale(LC_NUMERIC, "C");
    return MonthDatabase::open();
}

inline void printPeakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 1)
        load[0] = -1;
    std::printf("peak memory %.0f MB, %u cores, load average %.2f\n", usage.ru_maxrss / 1024.0,
                std::thread::hardware_concurrency(), load[0]);
}

}  // namespace BenchRun
