#pragma once
// Shows the journal's typed cells: record times to the second in the
// operator's form (the default form of the item views drops the seconds or
// writes month names in the machine's language), everything else as the
// item views do in the operator's locale.

#include <QStyledItemDelegate>

class RecordCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override;
};
