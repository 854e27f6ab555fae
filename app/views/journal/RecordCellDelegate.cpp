#include "app/views/journal/RecordCellDelegate.h"

#include <QDateTime>

#include "app/views/OperatorLocale.h"

QString RecordCellDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    if (value.type() == QVariant::DateTime)
        return operatorFullDateTime(value.toDateTime());
    return QStyledItemDelegate::displayText(value, locale);
}
