#pragma once
// The local date and time the views' time presets start from. Tests set a
// fixed clock.

#include <QDateTime>
#include <functional>

QDateTime viewNow();
// An empty function restores the system clock.
void setViewClock(std::function<QDateTime()> clock);
