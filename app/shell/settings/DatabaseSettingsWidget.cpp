#include "app/shell/settings/DatabaseSettingsWidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

#include "app/core/SettingsKeys.h"
#include "app/shell/ShellDialogs.h"
#include "app/shell/connection/DatabaseConnection.h"
#include "app/views/NarrowText.h"

namespace {

const int CorbaConnection = 2;

}  // namespace

DatabaseSettingsWidget::DatabaseSettingsWidget(QWidget* parent)
    : QWidget(parent),
      type_(new QComboBox(this)),
      server_(new QLineEdit(this)),
      portLabel_(new QLabel(QStringLiteral("Порт:"), this)),
      port_(new QSpinBox(this)),
      user_(new QLineEdit(this)),
      password_(new QLineEdit(this))
{
    type_->addItems({QStringLiteral("Прямое"), QStringLiteral("SOAP"), QStringLiteral("CORBA")});
    port_->setRange(0, 65535);
    port_->setValue(Settings::DefaultPort);
    password_->setEchoMode(QLineEdit::Password);
    auto* test = new QPushButton(QStringLiteral("Проверка соединения"), this);
    // As wide as its text needs (at least the 120 pixels it had), no wider,
    // also where the window around it is laid out tight.
    test->setMinimumWidth(std::max(120, test->sizeHint().width()));
    test->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Тип подключения:"), this), 0, 0);
    grid->addWidget(type_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Сервер:"), this), 1, 0);
    grid->addWidget(server_, 1, 1);
    grid->addWidget(portLabel_, 2, 0);
    grid->addWidget(port_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Пользователь:"), this), 3, 0);
    grid->addWidget(user_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Пароль:"), this), 4, 0);
    grid->addWidget(password_, 4, 1);
    grid->addWidget(test, 6, 1);
    grid->setRowStretch(7, 1);

    connect(test, &QPushButton::clicked, this, &DatabaseSettingsWidget::testConnection);
    connect(type_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DatabaseSettingsWidget::connectionTypeChanged);
    connectionTypeChanged(type_->currentIndex());
}

int DatabaseSettingsWidget::connectionType() const
{
    return type_->currentIndex();
}

void DatabaseSettingsWidget::setConnectionType(int type)
{
    type_->setCurrentIndex(type);
}

std::string DatabaseSettingsWidget::server() const
{
    return toNarrow(server_->text());
}

void DatabaseSettingsWidget::setServer(const std::string& server)
{
    server_->setText(fromNarrow(server));
}

int DatabaseSettingsWidget::port() const
{
    return port_->value();
}

void DatabaseSettingsWidget::setPort(int port)
{
    port_->setValue(port);
}

std::string DatabaseSettingsWidget::user() const
{
    return toNarrow(user_->text());
}

void DatabaseSettingsWidget::setUser(const std::string& user)
{
    user_->setText(fromNarrow(user));
}

std::string DatabaseSettingsWidget::password() const
{
    return toNarrow(password_->text());
}

void DatabaseSettingsWidget::setPassword(const std::string& password)
{
    password_->setText(fromNarrow(password));
}

void DatabaseSettingsWidget::testConnection()
{
    const QString title = QStringLiteral("Проверка соединения");
    // The instance carries no reference of ours: the library keeps it.
    if (createDatabase(connectionType(), server().c_str(), static_cast<unsigned>(port()), user().c_str(),
                       password().c_str()))
        shellDialogs().information(this, title, QStringLiteral("Соединение с базой данных установлено"));
    else
        shellDialogs().critical(this, title, QStringLiteral("Невозможно соединиться с базой данных"));
}

void DatabaseSettingsWidget::connectionTypeChanged(int index)
{
    const bool corba = index == CorbaConnection;
    portLabel_->setVisible(corba);
    port_->setVisible(corba);
}
