#pragma once
// The time range a view reads, and whether it is in force: when it is not,
// views read every record of the object.

#include "common/CommonData.h"

class TimeRangeContainer {
public:
    virtual ~TimeRangeContainer() = default;

    // Store, then notify.
    void setBegin(const CommonData::DateTime& t);
    void setEnd(const CommonData::DateTime& t);
    void setUseRange(bool on);

    CommonData::DateTime begin() const { return begin_; }
    CommonData::DateTime end() const { return end_; }
    bool useRange() const { return useRange_; }

protected:
    virtual void beginChanged(const CommonData::DateTime& begin);
    virtual void endChanged(const CommonData::DateTime& end);
    virtual void useRangeChanged(bool on);

private:
    CommonData::DateTime begin_;
    CommonData::DateTime end_;
    bool useRange_ = false;
};
