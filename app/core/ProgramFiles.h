#pragma once
// The files the desktop program finds by name.

// The report list, in the working folder.
inline const char* const ReportListFileName = "Report.dat";

// The program's own database: a file in the common data folder's "Norvath",
// or the database of that name on a server.
inline const char* const DatabaseFileName = "Verdan.fdb";
