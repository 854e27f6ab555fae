#pragma once
// The desktop program's settings store: its names, the keys the program reads
// and their values when a key is missing. Written by the settings dialog,
// read by the views.

namespace Settings {

inline const char* const Organization = "Norvath";
inline const char* const Application = "Lettrova";

// Time of day at which work shifts start, stored as "HH:mm".
inline const char* const ShiftBeginKey = "shiftBegin";
inline const char* const ShiftBeginFormat = "HH:mm";
inline const int DefaultShiftBeginHour = 0;
inline const int DefaultShiftBeginMinute = 0;

// Length of a work shift in hours.
inline const char* const ShiftHourCountKey = "shiftHourCount";
inline const int DefaultShiftHourCount = 8;

// Track colours of the map view by speed (km/h) and the shortest stop shown
// (minutes).
inline const char* const GreenTrackSpeedKey = "GreenTrackSpeed";
inline const int DefaultGreenTrackSpeed = 60;
inline const char* const YellowTrackSpeedKey = "YellowTrackSpeed";
inline const int DefaultYellowTrackSpeed = 90;
inline const char* const StopTimeKey = "StopTime";
inline const int DefaultStopTime = 0;

// The database connection: type (ConnectionType of the archiver: 0 direct,
// 1 SOAP, 2 CORBA), the Firebird server, SOAP endpoint URL or CORBA host, the
// CORBA naming-service port, the user and the password.
inline const char* const ConnectionTypeKey = "ConnectionType";
inline const int DefaultConnectionType = 0;
inline const char* const ServerKey = "DBServer";
inline const char* const PortKey = "Port";
inline const int DefaultPort = 10000;
inline const char* const UserKey = "User";
inline const char* const DefaultUser = "SYSDBA";
inline const char* const PasswordKey = "Password";
// The database administrator's password as the server is installed.
inline const char* const DefaultPassword = "plumbgate";

}  // namespace Settings
