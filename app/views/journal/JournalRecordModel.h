#pragma once
// The records of one kind as a journal shows them: the records themselves, as
// read, with the cells of a row made when the table asks for them. A month of
// one-second records is held in a few bytes a record, not as an item per cell.

#include <QAbstractTableModel>
#include <QStringList>
#include <variant>
#include <vector>

#include "common/CommonData.h"

// One kind's records, in the order read.
using JournalRecords =
    std::variant<std::vector<CommonData::GPSData>, std::vector<CommonData::DieselData>,
                 std::vector<CommonData::SysData>, std::vector<CommonData::BitTag>, std::vector<CommonData::ByteTag>,
                 std::vector<CommonData::IntTag>, std::vector<CommonData::FloatTag>>;

class JournalRecordModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit JournalRecordModel(QObject* parent);

    // Shows `records` under the columns of their kind (a JournalKind).
    void show(int kind, JournalRecords records);
    // No rows and no columns.
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList headers_;
    JournalRecords records_;
};
