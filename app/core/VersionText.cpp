#include "app/core/VersionText.h"

#include <cstdio>

#include "common/Cp1251.h"

std::string applicationVersionText()
{
    const int major = 2;
    const int minor = 3;
    const int release = 4;
    const int build = 1;
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%d.%d.%da", major, minor, release);
    return buffer + Common::Utf8ToCp1251(" Сборка ") + std::to_string(build);
}
