#include "app/shell/settings/ObjectSettingsWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/resources/ResourceImages.h"
#include "app/shell/ShellDialogs.h"
#include "app/shell/core/DesktopHelpers.h"
#include "app/views/NarrowText.h"
#include "common/InterfacePtr.h"
#include "devices/StreamFactory.h"

namespace {

// Selects the item that reads exactly `text`. A value the box does not offer
// (an unplugged adapter, a speed or group no longer listed) is added first:
// left unselected it would be collected as empty and stored so.
void selectKeeping(QComboBox* box, const QString& text)
{
    if (text.isEmpty()) {
        box->setCurrentIndex(-1);
        return;
    }
    int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        box->addItem(text);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

}  // namespace

ObjectSettingsWidget::ObjectSettingsWidget(QWidget* parent)
    : QWidget(parent),
      serial_(new QLineEdit(this)),
      name_(new QLineEdit(this)),
      notes_(new QLineEdit(this)),
      cardCode_(new QLineEdit(this)),
      port_(new QComboBox(this)),
      speed_(new QComboBox(this)),
      clearAfterRead_(new QCheckBox(QStringLiteral("Очищать устройство после чтения"), this)),
      group_(new QComboBox(this))
{
    speed_->addItems({QStringLiteral("9600"), QStringLiteral("14400"), QStringLiteral("19200"), QStringLiteral("38400"),
                      QStringLiteral("57600"), QStringLiteral("115200")});
    speed_->setCurrentIndex(0);

    auto* refresh = new QPushButton(this);
    refresh->setFixedSize(24, 24);
    refresh->setIcon(resourceIcon("arrow_refresh.png"));
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(port_, 1);
    portRow->addWidget(refresh);
    auto* test = new QPushButton(QStringLiteral("Проверка соединения"), this);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(9, 9, 9, 9);
    grid->addWidget(new QLabel(QStringLiteral("Серийный номер:"), this), 0, 0);
    grid->addWidget(serial_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Название:"), this), 1, 0);
    grid->addWidget(name_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Примечание:"), this), 2, 0);
    grid->addWidget(notes_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Код карточки:"), this), 3, 0);
    grid->addWidget(cardCode_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("COM порт:"), this), 4, 0);
    grid->addLayout(portRow, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Скорость:"), this), 5, 0);
    grid->addWidget(speed_, 5, 1);
    grid->addWidget(clearAfterRead_, 6, 1);
    grid->addWidget(new QLabel(QStringLiteral("Группа:"), this), 7, 0);
    grid->addWidget(group_, 7, 1);
    grid->addWidget(test, 8, 1);
    grid->setRowStretch(9, 1);

    connect(refresh, &QPushButton::clicked, this, &ObjectSettingsWidget::refreshPortList);
    connect(test, &QPushButton::clicked, this, &ObjectSettingsWidget::testConnection);
    refreshPortList();
}

void ObjectSettingsWidget::setGroupList(const std::vector<CommonData::DeviceGroup>& groups)
{
    for (const CommonData::DeviceGroup& group : groups)
        group_->addItem(fromNarrow(group.Name));
}

void ObjectSettingsWidget::setDevice(const CommonData::Device& device)
{
    serial_->setText(QString::number(device.SN));
    name_->setText(fromNarrow(device.Name));
    notes_->setText(fromNarrow(device.Notes));
    cardCode_->setText(QString::number(device.CardCode));
    selectKeeping(port_, fromNarrow(device.COMPort));
    selectKeeping(speed_, device.BaudRate == 0 ? QString() : QString::number(device.BaudRate));
    clearAfterRead_->setChecked(device.ClearDevAfterRead);
    selectKeeping(group_, fromNarrow(device.Group));
}

void ObjectSettingsWidget::device(CommonData::Device& device) const
{
    device.SN = serial_->text().toInt();
    device.Name = toNarrow(name_->text());
    device.Notes = toNarrow(notes_->text());
    device.CardCode = cardCode_->text().toInt();
    device.COMPort = toNarrow(port_->currentText());
    device.BaudRate = speed_->currentText().toInt();
    device.ClearDevAfterRead = clearAfterRead_->isChecked();
    device.Group = toNarrow(group_->currentText());
}

QString ObjectSettingsWidget::serialProblem() const
{
    const QString text = serial_->text().trimmed();
    if (text.isEmpty())
        return QStringLiteral("Не указан серийный номер");
    bool number = false;
    const int serial = text.toInt(&number);
    if (!number || serial < 0)
        return QStringLiteral("Неверный серийный номер: ") + text;
    return QString();
}

void ObjectSettingsWidget::setSerialReadOnly(bool readOnly)
{
    serial_->setReadOnly(readOnly);
}

void ObjectSettingsWidget::testConnection()
{
    CommonData::Device record;
    device(record);
    Common::InterfacePtr<Linkora::IDataStream> stream =
        Linkora::StreamFactory::CreateCOMPortInstance(record.COMPort.c_str(), record.BaudRate);
    const QString title = QStringLiteral("Проверка связи");
    const bool denied = !stream && Linkora::StreamFactory::GetLastOpenStatus() == Linkora::streamAccessDenied;
    if (stream && stream->Probe(static_cast<unsigned>(record.SN)))
        shellDialogs().information(this, title, QStringLiteral("Соединение с устройством установлено"));
    else if (denied)
        shellDialogs().critical(this, title, QStringLiteral("Нет доступа к порту %1").arg(fromNarrow(record.COMPort)));
    else
        shellDialogs().critical(this, title, QStringLiteral("Невозможно соединиться с устройством"));
}

void ObjectSettingsWidget::refreshPortList()
{
    std::vector<std::string> ports;
    listComPorts(ports);
    port_->clear();
    for (const std::string& port : ports)
        port_->addItem(fromNarrow(port));
    port_->setCurrentIndex(ports.empty() ? -1 : 0);
}
