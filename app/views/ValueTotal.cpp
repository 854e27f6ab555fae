#include "app/views/ValueTotal.h"

#include "app/reports/NumberText.h"
#include "app/reports/SourceTypes.h"
#include "common/InterfacePtr.h"

using namespace VariableLibrary;

void ValueTotal::add(Variable& variable)
{
    switch (kind_) {
    case KindBool:
        sum_ = variable.toBool() ? 1 : 0;
        break;
    case KindByte:
        sum_ += variable.toByte();
        break;
    case KindInt:
    case KindDuration:
        sum_ += variable.toInt();
        break;
    case KindFloat:
        real_ += variable.toFloat();
        break;
    default:
        break;
    }
}

std::string ValueTotal::text() const
{
    switch (kind_) {
    case KindBool:
        return sum_ != 0 ? "1" : "0";
    case KindByte:
    case KindInt:
        return ReportText::FormatInt(sum_);
    case KindDuration:
        return ReportText::FormatDuration(sum_);
    case KindFloat: {
        Common::InterfacePtr<Variable> shown = new AbstractVariable(ValueCell::fromFloat(real_), KindFloat);
        std::string out;
        shown->formatValue(out);
        return out;
    }
    default:
        return {};
    }
}
