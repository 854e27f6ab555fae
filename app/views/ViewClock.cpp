#include "app/views/ViewClock.h"

namespace {

std::function<QDateTime()>& currentClock()
{
    static std::function<QDateTime()> current;
    return current;
}

}  // namespace

QDateTime viewNow()
{
    return currentClock() ? currentClock()() : QDateTime::currentDateTime();
}

void setViewClock(std::function<QDateTime()> clock)
{
    currentClock() = std::move(clock);
}
