#include "app/views/journal/JournalTypeNames.h"

const QStringList& journalTypeNames()
{
    static const QStringList names = {
        QStringLiteral("Данные GPS"),  QStringLiteral("Данные дизеля"), QStringLiteral("Системные данные"),
        QStringLiteral("Битовые тэги"), QStringLiteral("Байтовые тэги"), QStringLiteral("Целые тэги"),
        QStringLiteral("Вещественные тэги")};
    return names;
}
