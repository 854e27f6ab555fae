#include "app/core/ObjectTitle.h"

std::string objectTitle(const CommonData::Device& object)
{
    return object.Name.empty() ? std::to_string(object.SN) : object.Name;
}
