#include "app/views/map/MapPanelHtml.h"

#include <QLocale>

#include "app/views/NarrowText.h"
#include "app/views/OperatorLocale.h"
#include "app/views/TableDocument.h"

namespace MapPanelHtml {

const char* const VariableRow = "<tr align='center' bgcolor=#FFFFE0>";
const char* const TimeRow = "<tr align='center' bgcolor=#E0FFFF>";
const char* const PositionRow = "<tr align='center' bgcolor=#E0FFE0>";
const char* const SpeedRow = "<tr align='center' bgcolor=#FFE0E0>";

namespace {

const char* const TableStart = "<table width='100%' border='0' cellspacing='0' cellpadding='7'>";
// At RowPointSize.
const char* const LeftCell = "<td style='font-size:10pt' colspan=0 align='left'>";
const char* const RightCell = "<td style='font-size:10pt' colspan=0 align='right'>";
const char* const CellEnd = "</td>";
const char* const RowEnd = "</tr>";

}  // namespace

void appendStart(QString& html)
{
    html += QLatin1String("<html>");
    html += QLatin1String("</head>");
    html += QLatin1String("<body>");
}

void appendEnd(QString& html)
{
    html += QLatin1String("</body>");
}

void appendTableStart(QString& html)
{
    html += QLatin1String(TableStart);
}

void appendTableEnd(QString& html)
{
    html += QLatin1String("</table>");
}

void appendRow(QString& html, const char* rowStart, const QString& label, const QString& value)
{
    html += QLatin1String(rowStart) + QLatin1String(LeftCell) + label + QLatin1String(CellEnd) +
            QLatin1String(RightCell) + value + QLatin1String(CellEnd) + QLatin1String(RowEnd);
}

QString coordinateText(float degrees)
{
    QLocale locale = operatorLocale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(double(degrees), 'g', 6);
    if (text.contains(QLatin1Char('e')))
        return text;
    const int comma = text.indexOf(locale.decimalPoint());
    if (comma < 0)
        return text + locale.decimalPoint() + QStringLiteral("00");
    return text.leftJustified(comma + 3, QLatin1Char('0'));
}

void appendVariableRows(QString& html, const ReportView::VariableList& variables)
{
    for (const auto& variable : variables) {
        if (variable->valType() == 0)
            continue;
        std::string value;
        variable->first();
        if (variable->next())
            variable->formatValue(value);
        else
            variable->zeroText(value);
        appendRow(html, VariableRow, TableDocument::escaped(variable->name() + ":"), TableDocument::escaped(value));
    }
}

}  // namespace MapPanelHtml
