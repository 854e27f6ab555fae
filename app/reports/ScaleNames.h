#pragma once
// The six time divisions the user chooses from, by index: 0 "Без градации",
// 1 "1 час", 2 "День", 3 "Месяц", 4 "Год", 5 "Смена" (Windows-1251 texts).

#include <string>
#include <vector>

const std::vector<std::string>& scaleNames();

// Stores the index of `name` (compared byte for byte) and returns true; false,
// and `index` unchanged, when it is none of the six.
bool scaleIndexByName(const std::string& name, int& index);
