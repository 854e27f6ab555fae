#include "app/shell/reading/PreparedArchiver.h"

#include "app/shell/settings/ConnectionSettings.h"

Common::InterfacePtr<ArchiverService::IArchiver> preparedArchiver()
{
    Common::InterfacePtr<ArchiverService::IArchiver> archiver;
    try {
        archiver = ArchiverService::ArchiverFactory::CreateInstance();
    } catch (...) {
        return nullptr;
    }
    if (!archiver)
        return nullptr;
    archiver->SetSplitFrameRead(true);
    DatabaseSettings settings;
    loadDatabaseSettings(settings);
    archiver->SetParams(settings);
    return archiver;
}
