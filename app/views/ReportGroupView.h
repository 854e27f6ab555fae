#pragma once
// The group report: a row per object of the chosen group, a column per
// report variable holding its first value over the period, and an optional
// row of column totals. Exported as text, printed as the document.

#include <QString>
#include <QStringList>
#include <map>
#include <utility>

#include "app/views/ReportDocumentView.h"

class ReportGroupView : public ReportDocumentView {
    Q_OBJECT

public:
    // Rows by the object's display name, then its serial number, so that two
    // objects of one name both show.
    using RowKey = std::pair<QString, int>;

    struct GroupReportData {
        QStringList headers;
        std::map<RowKey, QStringList> rows;
        QStringList totals;
        QString reportName;
        QString groupName;
        QString periodBeginText;
        QString periodEndText;
    };

    explicit ReportGroupView(QWidget* parent);

    void updateView() override;

protected:
    void writeExport(const Report& report, TextExport& out) override;

private:
    void buildGroupHtml(const GroupReportData& data);

    GroupReportData data_;
};
