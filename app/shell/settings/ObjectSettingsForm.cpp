#include "app/shell/settings/ObjectSettingsForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/shell/ShellDialogs.h"
#include "app/shell/settings/DialogButtons.h"
#include "app/shell/settings/ObjectSettingsWidget.h"

ObjectSettingsForm::ObjectSettingsForm(QWidget* parent) : QDialog(parent), page_(new ObjectSettingsWidget(this))
{
    setWindowTitle(QStringLiteral("Параметры устройства"));
    QHBoxLayout* buttons = createOkCancelRow(*this);
    buttons->insertStretch(0);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(9, 9, 9, 9);
    layout->addWidget(page_);
    layout->addStretch();
    layout->addLayout(buttons);
}

void ObjectSettingsForm::setGroupList(const std::vector<CommonData::DeviceGroup>& groups)
{
    page_->setGroupList(groups);
}

void ObjectSettingsForm::setDevice(const CommonData::Device& device)
{
    record_ = device;
    page_->setDevice(device);
}

void ObjectSettingsForm::device(CommonData::Device& device) const
{
    page_->device(device);
}

void ObjectSettingsForm::setSerialReadOnly(bool readOnly)
{
    page_->setSerialReadOnly(readOnly);
}

void ObjectSettingsForm::setStore(Store store)
{
    store_ = std::move(store);
}

void ObjectSettingsForm::accept()
{
    const QString title = QStringLiteral("Ошибка");
    const QString problem = page_->serialProblem();
    if (!problem.isEmpty()) {
        shellDialogs().critical(this, title, problem);
        return;
    }
    CommonData::Device entered = record_;
    page_->device(entered);
    QString failure;
    if (store_ && !store_(entered, failure)) {
        shellDialogs().critical(this, title, failure);
        return;
    }
    QDialog::accept();
}
