#include "app/shell/settings/MapSettingsWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

QSpinBox* spinBox(int maximum, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setFixedWidth(50);
    box->setRange(0, maximum);
    return box;
}

}  // namespace

MapSettingsWidget::MapSettingsWidget(QWidget* parent)
    : QWidget(parent), greenSpeed_(spinBox(250, this)), yellowSpeed_(spinBox(250, this)), stopTime_(spinBox(999, this))
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Зелёный трек до: "), this), 0, 0);
    grid->addWidget(greenSpeed_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral(" км/ч"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Жёлтый трек до: "), this), 1, 0);
    grid->addWidget(yellowSpeed_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral(" км/ч"), this), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Красный трек до 200 км/ч "), this), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Время остановки, которое считается стоянкой: "), this), 3, 0);
    grid->addWidget(stopTime_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral(" минут"), this), 3, 2);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);
}

int MapSettingsWidget::greenTrackSpeed() const
{
    return greenSpeed_->value();
}

void MapSettingsWidget::setGreenTrackSpeed(int speed)
{
    greenSpeed_->setValue(speed);
}

int MapSettingsWidget::yellowTrackSpeed() const
{
    return yellowSpeed_->value();
}

void MapSettingsWidget::setYellowTrackSpeed(int speed)
{
    yellowSpeed_->setValue(speed);
}

int MapSettingsWidget::stopTime() const
{
    return stopTime_->value();
}

void MapSettingsWidget::setStopTime(int minutes)
{
    stopTime_->setValue(minutes);
}
