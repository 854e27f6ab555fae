#include "app/views/ViewFactory.h"

#include "app/core/VersionText.h"
#include "app/views/ChildWindow.h"
#include "app/views/MainWindowRegistry.h"
#include "app/views/NarrowText.h"
#include "app/views/ObjectDataView.h"
#include "app/views/ReportGraphView.h"
#include "app/views/ReportGroupView.h"
#include "app/views/ReportTableView.h"
#include "app/views/designer/ReportDesignerView.h"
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

ObjectDataView* createObjectDataView(QWidget* parent)
{
    return new ObjectDataView(parent);
}

ReportDesignerView* createReportDesignerView(const Report& report, const char* filePath, ChildWindow* parent)
{
    auto* designer = new ReportDesignerView(parent);
    QObject::connect(parent, &ChildWindow::windowDestroing, designer, &ReportDesignerView::parentClosing);
    designer->setReportPath(filePath);
    designer->setReport(report);
    if (QObject* window = mainWindow())
        QObject::connect(designer, SIGNAL(reportSaved(Report)), window, SLOT(reportSaved(Report)));
    return designer;
}

QString Views::applicationVersionText()
{
    return fromNarrow(::applicationVersionText());
}
