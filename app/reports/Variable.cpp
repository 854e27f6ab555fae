#include "app/reports/Variable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/reports/NumberText.h"
#include "common/Cp1251.h"

namespace VariableLibrary {

namespace {

// "h:mm:ss"; a negative duration keeps its sign in front only.
std::string formatDuration(int32_t seconds)
{
    long long magnitude = std::llabs(static_cast<long long>(seconds));
    char buffer[48];
    snprintf(buffer, sizeof buffer, "%s%lld:%02lld:%02lld", seconds < 0 ? "-" : "", magnitude / 3600,
             magnitude / 60 % 60, magnitude % 60);
    return buffer;
}

}  // namespace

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
        out = formatDuration(toInt());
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
    case KindFloat:
        out = "0.0";
        break;
    case KindDuration:
        out = "00:00";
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
