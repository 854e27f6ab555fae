#include "app/views/ReportContainer.h"

void ReportContainer::setReport(const Report& r)
{
    report_ = r;
    reportChanged();
}

void ReportContainer::reportChanged() {}
