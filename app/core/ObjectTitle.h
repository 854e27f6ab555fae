#pragma once
// How an object is called wherever the program lists it.

#include <string>

#include "common/CommonData.h"

// The object's name (Windows-1251), or its serial number in decimal when it
// has none.
std::string objectTitle(const CommonData::Device& object);
