#include "app/shell/settings/ObjectSettingsForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/shell/settings/ObjectSettingsWidget.h"

ObjectSettingsForm::ObjectSettingsForm(QWidget* parent) : QDialog(parent), page_(new ObjectSettingsWidget(this))
{
    setWindowTitle(QStringLiteral("Параметры устройства"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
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
