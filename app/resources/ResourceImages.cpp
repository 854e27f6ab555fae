#include "app/resources/ResourceImages.h"

#include <QIcon>
#include <QString>

// Q_INIT_RESOURCE names a function in the global namespace.
static void registerResources()
{
    Q_INIT_RESOURCE(resources);
}

void loadResourceImages()
{
    static const bool loaded = (registerResources(), true);
    (void)loaded;
}

QIcon resourceIcon(const char* name)
{
    return QIcon(QStringLiteral(":/Resources/") + QLatin1String(name));
}
