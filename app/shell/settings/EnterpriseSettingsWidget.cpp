#include "app/shell/settings/EnterpriseSettingsWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QTimeEdit>

#include "app/core/SettingsKeys.h"

EnterpriseSettingsWidget::EnterpriseSettingsWidget(QWidget* parent)
    : QWidget(parent),
      shiftWork_(new QCheckBox(QStringLiteral("Работа по сменам"), this)),
      beginLabel_(new QLabel(QStringLiteral("Начало смены:"), this)),
      begin_(new QTimeEdit(this)),
      hoursLabel_(new QLabel(QStringLiteral("Количество часов в смене:"), this)),
      hours_(new QComboBox(this))
{
    begin_->setDisplayFormat(QString::fromLatin1(Settings::ShiftBeginFormat));
    hours_->addItems({QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("12"), QStringLiteral("24")});

    auto* grid = new QGridLayout(this);
    grid->addWidget(shiftWork_, 0, 0, 1, 2);
    grid->addWidget(beginLabel_, 1, 0);
    grid->addWidget(begin_, 1, 1);
    grid->addWidget(hoursLabel_, 2, 0);
    grid->addWidget(hours_, 2, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);

    connect(shiftWork_, &QCheckBox::stateChanged, this, &EnterpriseSettingsWidget::on_shift_work_state_changed);
    on_shift_work_state_changed(shiftWork_->checkState());
}

bool EnterpriseSettingsWidget::shiftWork() const
{
    return shiftWork_->isChecked();
}

void EnterpriseSettingsWidget::setShiftWork(bool shiftWork)
{
    shiftWork_->setChecked(shiftWork);
}

QTime EnterpriseSettingsWidget::shiftBegin() const
{
    return begin_->time();
}

void EnterpriseSettingsWidget::setShiftBegin(const QTime& begin)
{
    begin_->setTime(begin);
}

int EnterpriseSettingsWidget::shiftHourCount() const
{
    return hours_->currentIndex() < 0 ? 0 : hours_->currentText().toInt();
}

void EnterpriseSettingsWidget::setShiftHourCount(int hours)
{
    hours_->setCurrentIndex(hours_->findText(QString::number(hours), Qt::MatchExactly));
}

void EnterpriseSettingsWidget::on_shift_work_state_changed(int state)
{
    const bool enabled = state == Qt::Checked;
    for (QWidget* widget : {static_cast<QWidget*>(beginLabel_), static_cast<QWidget*>(begin_),
                            static_cast<QWidget*>(hoursLabel_), static_cast<QWidget*>(hours_)})
        widget->setEnabled(enabled);
}
