#include "app/views/journal/JournalRecordModel.h"

#include <QDateTime>
#include <QList>
#include <cstdio>

#include "app/reports/SourceReadings.h"
#include "app/views/DateTimeConversion.h"
#include "app/views/journal/JournalTypeNames.h"

namespace {

QVariant timeCell(const CommonData::DateTime& t)
{
    QDateTime shown;
    dateTimeToQDateTime(t, shown);
    return shown;
}

// Hours not wrapped at 24.
QString workTimeText(int32_t workTime)
{
    const auto seconds = static_cast<uint32_t>(workTime);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return QString::fromLatin1(buffer);
}

QStringList columnHeaders(int kind)
{
    const QString date = QStringLiteral("Дата");
    switch (kind) {
    case GpsJournal:
        return {date, QStringLiteral("Широта"), QStringLiteral("Долгота"), QStringLiteral("Скорость"),
                QStringLiteral("Направление")};
    case DieselJournal: {
        QStringList headers = {date,
                               QStringLiteral("Состояние"),
                               QStringLiteral("Расход"),
                               QStringLiteral("Уровень топлива"),
                               QStringLiteral("Время работы"),
                               QStringLiteral("Темп. охлаждения"),
                               QStringLiteral("Давление масла"),
                               QStringLiteral("Темп. масла"),
                               QStringLiteral("Темп. воздуха")};
        for (int i = 1; i <= 6; ++i)
            headers << QStringLiteral("Термопара %1").arg(i);
        return headers;
    }
    case SysJournal:
        return {date, QStringLiteral("Событие"), QStringLiteral("Данные 1"), QStringLiteral("Данные 2"),
                QStringLiteral("Данные 3")};
    default:
        return {date, QStringLiteral("Номер"), QStringLiteral("Значение")};
    }
}

QList<QVariant> cells(const CommonData::GPSData& r)
{
    return {timeCell(r.Time), double(r.Latitude), double(r.Longitude), VariableLibrary::speedKmh(r), int(r.Direction)};
}

QList<QVariant> cells(const CommonData::DieselData& r)
{
    QList<QVariant> row = {
        timeCell(r.Time),  int(r.State),    r.DRT,          int(r.FuelLevel), workTimeText(r.WorkTime),
        int(r.RefrigTemp), int(r.OilPress), int(r.OilTemp), int(r.AirTemp)};
    for (int16_t t : r.Thermopairs)
        row << int(t);
    return row;
}

QList<QVariant> cells(const CommonData::SysData& r)
{
    const QString event =
        r.Type == 0 ? QStringLiteral("Включение устройства") : QStringLiteral("Выключение устройства");
    return {timeCell(r.Time), event, int(r.cData), r.nData, double(r.fData)};
}

QList<QVariant> cells(const CommonData::BitTag& r)
{
    return {timeCell(r.Time), r.Number, r.Value ? 1 : 0};
}

QList<QVariant> cells(const CommonData::ByteTag& r)
{
    return {timeCell(r.Time), r.Number, int(r.Value)};
}

QList<QVariant> cells(const CommonData::IntTag& r)
{
    return {timeCell(r.Time), r.Number, r.Value};
}

QList<QVariant> cells(const CommonData::FloatTag& r)
{
    return {timeCell(r.Time), r.Number, double(r.Value)};
}

}  // namespace

JournalRecordModel::JournalRecordModel(QObject* parent) : QAbstractTableModel(parent) {}

void JournalRecordModel::show(int kind, JournalRecords records)
{
    beginResetModel();
    headers_ = columnHeaders(kind);
    records_ = std::move(records);
    endResetModel();
}

void JournalRecordModel::clear()
{
    beginResetModel();
    headers_.clear();
    // Swapped out, so that the memory goes now.
    JournalRecords().swap(records_);
    endResetModel();
}

int JournalRecordModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || headers_.isEmpty())
        return 0;
    return std::visit([](const auto& records) { return int(records.size()); }, records_);
}

int JournalRecordModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(headers_.size());
}

QVariant JournalRecordModel::data(const QModelIndex& index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid() || index.row() >= rowCount() ||
        index.column() >= columnCount())
        return QVariant();
    return std::visit(
        [&index](const auto& records) { return cells(records[size_t(index.row())]).value(index.column()); }, records_);
}

QVariant JournalRecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 ||
        section >= headers_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return headers_.at(section);
}
