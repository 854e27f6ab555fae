#include "app/views/ValueTotal.h"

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
        // In 32 bits: a byte-wide sum would wrap (80 + 80 gives -96).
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
    ValueCell cell;
    int shownKind = kind_;
    switch (kind_) {
    case KindBool:
        cell = ValueCell::fromBool(sum_ != 0);
        break;
    case KindByte:
        cell = ValueCell::fromInt(sum_);
        shownKind = KindInt;
        break;
    case KindFloat:
        cell = ValueCell::fromFloat(real_);
        break;
    default:
        cell = ValueCell::fromInt(sum_);
        break;
    }
    Common::InterfacePtr<Variable> shown = new AbstractVariable(cell, shownKind);
    std::string out;
    shown->formatValue(out);
    return out;
}
