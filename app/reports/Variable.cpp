#include "app/reports/Variable.h"

#include <cmath>

#include "app/reports/NumberText.h"
#include "common/Cp1251.h"

namespace VariableLibrary {

ValueCell Variable::currentCell()
{
    ValueCell value;
    currentValue(value);
    return value;
}

bool Variable::toBool()
{
    return currentCell().toBool(valueKind());
}

int8_t Variable::toByte()
{
    return currentCell().toByte(valueKind());
}

int32_t Variable::toInt()
{
    return currentCell().toInt(valueKind());
}

float Variable::toFloat()
{
    return currentCell().toFloat(valueKind());
}

void Variable::formatValue(std::string& out)
{
    switch (valueKind()) {
    case KindBool:
        if (sourceType() == OnOffSource)
            out = Common::Utf8ToCp1251(toBool() ? "Вкл" : "Выкл");
        else
            out = toBool() ? "1" : "0";
        break;
    case KindByte:
        out = ReportText::FormatInt(toByte());
        break;
    case KindInt:
        out = ReportText::FormatInt(toInt());
        break;
    case KindFloat: {
        float value = toFloat();
        if (!std::isfinite(value)) {
            out = "-";
            break;
        }
        out = ReportText::FormatReal(value, 2);
        size_t point = out.find('.');
        if (point != std::string::npos)
            out[point] = ',';
        break;
    }
    case KindDuration:
        out = ReportText::FormatDuration(toInt());
        break;
    default:
        break;
    }
}

void Variable::zeroText(std::string& out) const
{
    switch (valueKind_) {
    case KindBool:
    case KindByte:
    case KindInt:
        out = "0";
        break;
    // Written as the values themselves are ("%.2f" with a decimal comma,
    // "%d:%02d:%02d"), so that an empty value reads like a zero one.
    case KindFloat:
        out = "0,00";
        break;
    case KindDuration:
        out = "0:00:00";
        break;
    default:
        break;
    }
}

AbstractVariable::AbstractVariable(const ValueCell& value, int valueKind) : value_(value)
{
    setValueKind(valueKind);
}

}  // namespace VariableLibrary
