#pragma once
// The program's settings dialog: the map, the database connection and the
// work shifts, each on a page of its own. It keeps the records it was handed,
// so the caller writes back only the pages that changed.

#include <QDialog>

#include "app/shell/settings/SettingsRecords.h"
#include "archiver/IArchiver.h"

class QTabWidget;
class DatabaseSettingsWidget;
class EnterpriseSettingsWidget;
class MapSettingsWidget;

class SettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit SettingsForm(QWidget* parent = nullptr);

    void setMapSettings(const MapSettings& settings);
    MapSettings mapSettings() const;
    // The database file is neither shown nor handed back (it comes back empty).
    void setDatabaseSettings(const DatabaseSettings& settings);
    DatabaseSettings databaseSettings() const;
    void setEnterpriseSettings(const ShiftSettings& settings);
    ShiftSettings enterpriseSettings() const;

    // Whether a page differs from what its setter was handed.
    bool mapSettingsChanged() const;
    bool databaseSettingsChanged() const;
    bool enterpriseSettingsChanged() const;

private:
    QTabWidget* tabs_;
    MapSettingsWidget* map_;
    DatabaseSettingsWidget* database_;
    EnterpriseSettingsWidget* enterprise_;
    MapSettings mapGiven_;
    DatabaseSettings databaseGiven_;
    ShiftSettings enterpriseGiven_;
};
