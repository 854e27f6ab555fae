#include "app/shell/reading/ManualReading.h"

#include <memory>

#include "app/shell/ShellDialogs.h"
#include "app/shell/reading/PreparedArchiver.h"
#include "app/shell/reading/ReadObjectForm.h"

void readObjects(QWidget* parent, const std::vector<CommonData::Device>& objects)
{
    Common::InterfacePtr<ArchiverService::IArchiver> archiver = preparedArchiver();
    if (!archiver) {
        shellDialogs().critical(parent, QStringLiteral("Ошибка"),
                                QStringLiteral("Не возможно подключиться к службе архивирования"));
        return;
    }

    // Gone once closed: its thread holds the last port's stream and a place
    // among the archiver's progress receivers.
    std::unique_ptr<ReadObjectForm> form(new ReadObjectForm(parent));
    form->startReading(archiver, objects);
}
