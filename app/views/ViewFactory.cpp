#include "app/views/ViewFactory.h"

#include "app/reports/DesktopHelpers.h"
#include "app/views/NarrowText.h"
#include "app/views/ReportGraphView.h"
#include "app/views/ReportGroupView.h"
#include "app/views/ReportTableView.h"
#include "app/views/map/ReportMapView.h"

ReportView* createReportView(const Report& report, QWidget* parent)
{
    ReportView* view = nullptr;
    switch (report.Type) {
    case GraphReport:
        view = new ReportGraphView(parent);
        break;
    case MapReport:
        view = new ReportMapView(parent);
        break;
    case TableReport:
        view = new ReportTableView(parent);
        break;
    case GroupReport:
        view = new ReportGroupView(parent);
        break;
    default:
        return nullptr;
    }
    view->setReport(report);
    return view;
}

QString Views::applicationVersionText()
{
    return fromNarrow(::applicationVersionText());
}
