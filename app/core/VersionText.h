#pragma once
// The program's version as the splash screen and the About form show it.

#include <string>

// "2.3.4a Сборка 1" (Windows-1251).
std::string applicationVersionText();
