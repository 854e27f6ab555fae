/*
 * Builds the settings dialog from three tab pages and moves each record field by field between the
 * caller and its page. Each setter keeps the record it was handed and fills the page. Each getter
 * builds a new record from what the page shows now, and the Changed methods compare that record
 * with the kept one. Until a setter runs, its kept record holds the defaults of SettingsRecords.h,
 * so the page is compared against those.
 */
#include "app/shell/settings/SettingsForm.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/shell/settings/DatabaseSettingsWidget.h"
#include "app/shell/settings/DialogButtons.h"
#include "app/shell/settings/EnterpriseSettingsWidget.h"
#include "app/shell/settings/MapSettingsWidget.h"

// The pages are given tabs_ as their parent, which works because tabs_ is declared, and so
// constructed, before them.
SettingsForm::SettingsForm(QWidget* parent)
    : QDialog(parent),
      tabs_(new QTabWidget(this)),
      map_(new MapSettingsWidget(tabs_)),
      database_(new DatabaseSettingsWidget(tabs_)),
      enterprise_(new EnterpriseSettingsWidget(tabs_))
{
    setWindowTitle(QStringLiteral("Параметры"));
    tabs_->addTab(map_, QStringLiteral("Параметры карты"));
    tabs_->addTab(database_, QStringLiteral("Параметры базы данных"));
    tabs_->addTab(enterprise_, QStringLiteral("Параметры предприятия"));
    // Every tab in view: the dialog is as wide as the three need.
    tabs_->setUsesScrollButtons(false);

    // The stretch added after the buttons keeps them at the left end of the row.
    QHBoxLayout* buttons = createOkCancelRow(*this);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);
}

void SettingsForm::setMapSettings(const MapSettings& settings)
{
    // Kept before the page is filled, as the reference that mapSettingsChanged compares against.
    mapGiven_ = settings;
    map_->setGreenTrackSpeed(settings.greenTrackSpeed);
    map_->setYellowTrackSpeed(settings.yellowTrackSpeed);
    map_->setStopTime(settings.stopTime);
}

MapSettings SettingsForm::mapSettings() const
{
    MapSettings settings;
    settings.greenTrackSpeed = map_->greenTrackSpeed();
    settings.yellowTrackSpeed = map_->yellowTrackSpeed();
    settings.stopTime = map_->stopTime();
    return settings;
}

void SettingsForm::setDatabaseSettings(const DatabaseSettings& settings)
{
    databaseGiven_ = settings;
    database_->setConnectionType(settings.connectionType);
    database_->setServer(settings.server);
    database_->setPort(settings.port);
    database_->setUser(settings.user);
    database_->setPassword(settings.password);
}

DatabaseSettings SettingsForm::databaseSettings() const
{
    DatabaseSettings settings;
    settings.connectionType = database_->connectionType();
    settings.server = database_->server();
    settings.port = database_->port();
    settings.user = database_->user();
    settings.password = database_->password();
    return settings;
}

void SettingsForm::setEnterpriseSettings(const ShiftSettings& settings)
{
    enterpriseGiven_ = settings;
    enterprise_->setShiftWork(settings.shiftWork);
    enterprise_->setShiftBegin(settings.shiftBegin);
    enterprise_->setShiftHourCount(settings.hourCount);
}

ShiftSettings SettingsForm::enterpriseSettings() const
{
    ShiftSettings settings;
    settings.shiftWork = enterprise_->shiftWork();
    settings.shiftBegin = enterprise_->shiftBegin();
    settings.hourCount = enterprise_->shiftHourCount();
    return settings;
}

bool SettingsForm::mapSettingsChanged() const
{
    return mapSettings() != mapGiven_;
}

bool SettingsForm::databaseSettingsChanged() const
{
    // Compared field by field and not as whole records, leaving out the database file. The page
    // hands the file back empty, so a file in the given record would otherwise always count as a
    // change.
    const DatabaseSettings shown = databaseSettings();
    return shown.connectionType != databaseGiven_.connectionType || shown.server != databaseGiven_.server ||
           shown.port != databaseGiven_.port || shown.user != databaseGiven_.user ||
           shown.password != databaseGiven_.password;
}

bool SettingsForm::enterpriseSettingsChanged() const
{
    return enterpriseSettings() != enterpriseGiven_;
}
