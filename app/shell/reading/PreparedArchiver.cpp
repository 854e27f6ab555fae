/*
 * Creates the archiver through its factory and, when that neither throws nor returns null, turns
 * on split frame reads and passes it the database settings.
 */
#include "app/shell/reading/PreparedArchiver.h"


Common::InterfacePtr<ArchiverService::IArchiver> preparedArchiver(const DatabaseSettings& settings)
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
    archiver->SetParams(settings);
    return archiver;
}
