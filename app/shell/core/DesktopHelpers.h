#pragma once
// Small services of the desktop program's shell: the GPX time text, the data
// folders and the serial ports of the machine.

#include <string>
#include <vector>

#include "common/CommonData.h"

// "yyyy-mm-ddThh:mm:ss" (no milliseconds, no time zone); a year of five
// digits is written in full.
void formatGpxTime(const CommonData::DateTime& time, std::string& out);

// The folder of the desktop program's local database (the common data
// folder), or empty.
std::string commonAppDataPath();
// The user data folder (where the user's template database lives), or empty.
std::string userAppDataPath();

// The serial ports an object can name: the links of the ports folder that
// lead to a terminal, then the standard ports COMn that have a UART behind
// them, then the USBn and ACMn devices there are. Names longer than an object
// record holds (6 characters) are left out.
void listComPorts(std::vector<std::string>& ports);

// Where listComPorts looks; the defaults are the machine's own folders.
struct PortFolders {
    std::string links;     // the ports folder of links
    std::string devices;   // "/dev"
    std::string ttyClass;  // "/sys/class/tty"
};
PortFolders systemPortFolders();
void listComPorts(const PortFolders& folders, std::vector<std::string>& ports);
