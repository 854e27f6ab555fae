/*
 * Builds the six scale names once, on first use, in Windows-1251 and finds a name by exact byte
 * comparison; its position in the list is the scale index.
 */
#include "app/reports/ScaleNames.h"

#include "common/Cp1251.h"

const std::vector<std::string>& scaleNames()
{
    // The lambda runs once; later calls return the same vector, so references to it stay valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const char* name : {"Без градации", "1 час", "День", "Месяц", "Год", "Смена"})
            list.push_back(Common::Utf8ToCp1251(name));
        return list;
    }();
    return names;
}

bool scaleIndexByName(const std::string& name, int& index)
{
    const std::vector<std::string>& names = scaleNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            index = int(i);
            return true;
        }
    }
    return false;
}
