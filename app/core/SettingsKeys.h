#pragma once
// The desktop program's settings store: its names, every key the program
// keeps and their values when a key is missing. The passwords are kept in the
// desktop's secret store where one runs (see PasswordStore.h).

namespace Settings {

inline const char* const Organization = "Norvath";
inline const char* const Application = "Lettrova";

// Whether the enterprise works in shifts.
inline const char* const ShiftWorkKey = "isShiftWork";
inline const bool DefaultShiftWork = false;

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

// The replication target: type, server, user and password as above, with the
// same defaults; no port of its own.
inline const char* const ReplConnectionTypeKey = "ReplConnectionType";
inline const char* const ReplServerKey = "ReplDBServer";
inline const char* const ReplUserKey = "ReplUser";
inline const char* const ReplPasswordKey = "ReplPassword";

// The main window's saved tool bar and dock state, and its geometry.
inline const char* const MainStateKey = "MainState";
inline const char* const MainGeometryKey = "MainGeometry";

}  // namespace Settings
