#pragma once
// The HTML of the map report's two panels: rows of a label and a value.

#include <QString>

#include "app/views/ReportView.h"

namespace MapPanelHtml {

extern const char* const VariableRow;
extern const char* const TimeRow;
extern const char* const PositionRow;
extern const char* const SpeedRow;

// The rows' text is set at this size, whatever the widget's own font.
const int RowPointSize = 10;

// "<html>", "</head>", "<body>".
void appendStart(QString& html);
void appendEnd(QString& html);
void appendTableStart(QString& html);
void appendTableEnd(QString& html);
void appendRow(QString& html, const char* rowStart, const QString& label, const QString& value);
// A latitude or longitude as the panel shows it: six significant digits
// with a decimal comma and two decimals at least, as reals read in every
// window ("55,7501", "37,60"; "0,00" where there is no position).
QString coordinateText(float degrees);
// A row per variable whose value type is not 0: its name and its value (or
// the empty value's text when the variable has no point).
void appendVariableRows(QString& html, const ReportView::VariableList& variables);

}  // namespace MapPanelHtml
