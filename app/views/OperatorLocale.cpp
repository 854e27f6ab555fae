#include "app/views/OperatorLocale.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

QLocale operatorLocale()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

QString operatorShortDateTime(const QDateTime& t)
{
    return operatorLocale().toString(t, QLocale::ShortFormat);
}

QString operatorFullDateTime(const QDateTime& t)
{
    return operatorLocale().toString(t, QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QString operatorDataSize(qint64 bytes)
{
    // Qt writes one form for every count ("12 байты") and Latin units above.
    const QLocale locale = operatorLocale();
    if (bytes > -1024 && bytes < 1024) {
        const qint64 ones = std::abs(bytes) % 10;
        const qint64 tens = std::abs(bytes) % 100;
        const bool few = ones >= 2 && ones <= 4 && (tens < 12 || tens > 14);
        return locale.toString(bytes) + (few ? QStringLiteral(" байта") : QStringLiteral(" байт"));
    }
    static const char* const units[] = {"КБ", "МБ", "ГБ", "ТБ", "ПБ", "ЭБ"};
    double amount = double(bytes);
    int unit = -1;
    while (std::abs(amount) >= 1024.0 && unit + 1 < int(std::size(units))) {
        amount /= 1024.0;
        ++unit;
    }
    return locale.toString(amount, 'f', 2) + QLatin1Char(' ') + QString::fromUtf8(units[unit]);
}
