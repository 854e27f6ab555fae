#include "app/shell/reading/ManualReading.h"

#include <memory>

#include "app/shell/reading/PreparedArchiver.h"
#include "app/shell/reading/ReadObjectForm.h"

bool readObjectsManually(QWidget* parent, const DatabaseSettings& settings,
                         const std::vector<CommonData::Device>& objects)
{
    Common::InterfacePtr<ArchiverService::IArchiver> archiver = preparedArchiver(settings);
    if (!archiver)
        return false;

    // Gone once closed: its thread holds the last port's stream and a place
    // among the archiver's progress receivers.
    std::unique_ptr<ReadObjectForm> form(new ReadObjectForm(parent));
    form->startReading(archiver, objects);
    return true;
}
