#pragma once
// The map and shift settings in the settings store: read by the settings
// dialog's caller, written when the dialog's page changed. Missing keys read
// as their defaults.

#include "app/shell/settings/SettingsRecords.h"

MapSettings readMapSettings();
void writeMapSettings(const MapSettings& settings);

// The shift begin is stored as text "HH:mm", which the report views read.
ShiftSettings readShiftSettings();
void writeShiftSettings(const ShiftSettings& settings);
