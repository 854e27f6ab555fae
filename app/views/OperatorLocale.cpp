#include "app/views/OperatorLocale.h"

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
