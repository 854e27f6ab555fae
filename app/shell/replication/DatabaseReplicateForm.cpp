#include "app/shell/replication/DatabaseReplicateForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "app/shell/ShellDialogs.h"
#include "app/shell/connection/DatabaseConnection.h"
#include "app/shell/core/SettingsKeys.h"
#include "app/shell/settings/DatabaseSettingsWidget.h"
#include "app/shell/settings/PasswordStore.h"
#include "app/views/NarrowText.h"
#include "app/views/ProgressForm.h"

DatabaseReplicateForm::DatabaseReplicateForm(Common::InterfacePtr<Vaultra::IDatabase>& source, QWidget* parent)
    : QDialog(parent), source_(source), objects_(new QComboBox), target_(new DatabaseSettingsWidget),
      syncButton_(new QPushButton(QStringLiteral("Синхронизовать"))),
      closeButton_(new QPushButton(QStringLiteral("Закрыть")))
{
    setWindowTitle(QStringLiteral("Синхронизация с сервером"));

    auto* objectBox = new QGroupBox;
    auto* objectRow = new QHBoxLayout(objectBox);
    objectRow->addWidget(new QLabel(QStringLiteral("Устройство:")));
    objectRow->addWidget(objects_);
    auto* targetBox = new QGroupBox(QStringLiteral("Параметры сервера"));
    auto* targetLayout = new QVBoxLayout(targetBox);
    targetLayout->addWidget(target_);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(syncButton_);
    buttons->addWidget(closeButton_);
    buttons->addStretch();
    auto* layout = new QGridLayout(this);
    layout->addWidget(objectBox, 0, 0);
    layout->addWidget(targetBox, 1, 0);
    layout->addLayout(buttons, 0, 1);
    connect(syncButton_, &QPushButton::clicked, this, &DatabaseReplicateForm::syncClicked);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);

    objects_->addItem(QStringLiteral("Все объекты"));
    std::vector<CommonData::Device> listed;
    if (source_)
        source_->GetDeviceList(listed);
    for (int position = 0; position < int(listed.size()); ++position) {
        const CommonData::Device& object = listed[size_t(position)];
        objects_->addItem(object.Name.empty() ? QString::number(object.SN) : fromNarrow(object.Name));
        serials_[position] = object.SN;
    }
    loadTarget();
}

DatabaseReplicateForm::~DatabaseReplicateForm()
{
    storeTarget();
}

void DatabaseReplicateForm::loadTarget()
{
    QSettings settings(Settings::Organization, Settings::Application);
    target_->setConnectionType(
        settings.value(Settings::ReplConnectionTypeKey, Settings::DefaultConnectionType).toInt());
    target_->setServer(toNarrow(settings.value(Settings::ReplServerKey, QString()).toString()));
    target_->setUser(
        toNarrow(settings.value(Settings::ReplUserKey, QString::fromUtf8(Settings::DefaultUser)).toString()));
    target_->setPassword(readPassword(Settings::ReplPasswordKey, Settings::DefaultPassword));
}

void DatabaseReplicateForm::storeTarget()
{
    QSettings settings(Settings::Organization, Settings::Application);
    settings.setValue(Settings::ReplConnectionTypeKey, target_->connectionType());
    settings.setValue(Settings::ReplServerKey, fromNarrow(target_->server()));
    settings.setValue(Settings::ReplUserKey, fromNarrow(target_->user()));
    settings.sync();
    writePassword(Settings::ReplPasswordKey, target_->password());
}

void DatabaseReplicateForm::syncClicked()
{
    ProgressNotice notice(this, "Синхронизация базы данных");

    const int type = target_->connectionType();
    Common::InterfacePtr<Vaultra::IDatabase> target =
        createDatabase(type, target_->server().c_str(), unsigned(target_->port()), target_->user().c_str(),
                       target_->password().c_str());
    if (!target) {
        // createDatabase has explained the types the program cannot reach yet.
        if (type != 1 && type != 2)
            shellDialogs().critical(this, QStringLiteral("Ошибка"),
                                    QStringLiteral("Не возможно подключиться к базе данных"));
        return;
    }
    const int index = objects_->currentIndex();
    bool replicated = false;
    if (index > 0) {
        auto serial = serials_.find(index - 1);
        replicated = serial != serials_.end() && source_->ReplicateDevice(serial->second, target);
    } else {
        replicated = source_->Replicate(target);
    }
    if (!replicated)
        shellDialogs().critical(this, QStringLiteral("Ошибка"), QStringLiteral("Синхронизация не выполнена"));
}
