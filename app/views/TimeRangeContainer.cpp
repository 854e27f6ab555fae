#include "app/views/TimeRangeContainer.h"

void TimeRangeContainer::setBegin(const CommonData::DateTime& t)
{
    begin_ = t;
    beginChanged(t);
}

void TimeRangeContainer::setEnd(const CommonData::DateTime& t)
{
    end_ = t;
    endChanged(t);
}

void TimeRangeContainer::setUseRange(bool on)
{
    useRange_ = on;
    useRangeChanged(on);
}

void TimeRangeContainer::beginChanged(const CommonData::DateTime&) {}

void TimeRangeContainer::endChanged(const CommonData::DateTime&) {}

void TimeRangeContainer::useRangeChanged(bool) {}
