#pragma once
// The report a view shows or edits, held by value.

#include "app/reports/Report.h"

class ReportContainer {
public:
    virtual ~ReportContainer() = default;

    // Copies `r` in, then notifies.
    void setReport(const Report& r);
    // Copies `r` in without notification.
    void storeReport(const Report& r) { report_ = r; }
    void report(Report& out) const { out = report_; }

protected:
    virtual void reportChanged();

private:
    Report report_;
};
