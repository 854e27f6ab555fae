#include "app/shell/LetGoThreads.h"

#include <QThread>
#include <atomic>

namespace {

std::atomic<long long> endLimitMs{2000};
std::atomic<bool> letGo{false};

}  // namespace

std::chrono::milliseconds threadEndLimit()
{
    return std::chrono::milliseconds(endLimitMs.load());
}

void setThreadEndLimit(std::chrono::milliseconds limit)
{
    endLimitMs = limit.count();
}

bool endedOrLetGo(QThread& thread, std::chrono::milliseconds limit)
{
    if (thread.wait(static_cast<unsigned long>(limit.count())))
        return true;
    thread.setParent(nullptr);
    letGo = true;
    return false;
}

bool threadsLetGo()
{
    return letGo;
}
