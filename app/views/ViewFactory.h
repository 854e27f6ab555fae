#pragma once
// What the shell creates views with, and the program's version text.

#include <QString>

#include "app/reports/Report.h"

class ChildWindow;
class ObjectDataView;
class ReportDesignerView;
class ReportView;
class QWidget;

// The view of the report's type, holding a copy of the report: 1 graph,
// 2 map, 3 table, 4 group table; null for any other type.
ReportView* createReportView(const Report& report, QWidget* parent);

// The view of one object's stored journals.
ObjectDataView* createObjectDataView(QWidget* parent);

// The designer of the report file at `filePath`, a child of `parent`, which
// asks it before closing; it tells the main window of every save.
ReportDesignerView* createReportDesignerView(const Report& report, const char* filePath, ChildWindow* parent);

namespace Views {

// "2.3.4a Сборка 1" for the splash screen and the About form. In a namespace
// because the core's narrow text of the same name is global.
QString applicationVersionText();

}  // namespace Views
