#include "app/shell/core/DesktopHelpers.h"

#include <cstdio>

#include "common/Paths.h"

void formatGpxTime(const CommonData::DateTime& time, std::string& out)
{
    // Large enough for every value the fields can hold.
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%02d-%02d-%02dT%02d:%02d:%02d", time.year, time.month, time.day, time.hour,
             time.minute, time.second);
    out = buffer;
}

std::string commonAppDataPath()
{
    return Common::GetCommonDataFolder();
}

std::string userAppDataPath()
{
    return Common::GetAppDataFolder();
}

void listComPorts(std::vector<std::string>& ports)
{
    listComPorts(systemPortFolders(), ports);
}
