#include "app/reports/SourceVariables.h"

#include <vector>

#include "app/reports/SourceReadings.h"

namespace VariableLibrary {

void TagVariable::readData(Vaultra::IDatabase* database, CollisionIntervals* collisions, const DateTime* begin,
                           const DateTime* end)
{
    switch (sourceType()) {
    case BitTagSource: {
        std::vector<CommonData::BitTag> records;
        database->GetBitTagList(serial(), param1_, records, begin, end, true, *collisions);
        feedBitTags(records, *this);
        break;
    }
    case ByteTagSource: {
        std::vector<CommonData::ByteTag> records;
        database->GetByteTagList(serial(), param1_, records, begin, end, true, *collisions);
        feedByteTags(records, *this);
        break;
    }
    case IntTagSource: {
        std::vector<CommonData::IntTag> records;
        database->GetIntTagList(serial(), param1_, records, begin, end, true, *collisions);
        feedIntTags(records, *this);
        break;
    }
    case FloatTagSource: {
        std::vector<CommonData::FloatTag> records;
        database->GetFloatTagList(serial(), param1_, records, begin, end, true, *collisions);
        feedFloatTags(records, *this);
        break;
    }
    default:
        break;
    }
}

void DieselVariable::readData(Vaultra::IDatabase* database, CollisionIntervals* collisions, const DateTime* begin,
                              const DateTime* end)
{
    std::vector<CommonData::DieselData> records;
    database->GetDieselDataList(serial(), static_cast<unsigned short>(param1_), records, begin, end, true,
                                *collisions);
    feedDiesel(records, sourceType(), param2_, *this);
}

void GPSVariable::readData(Vaultra::IDatabase* database, CollisionIntervals* collisions, const DateTime* begin,
                           const DateTime* end)
{
    if (sourceType() != SpeedSource && sourceType() != MileageSource)
        return;
    std::vector<CommonData::GPSData> records;
    database->GetGPSDataList(serial(), records, begin, end, true, *collisions);
    if (sourceType() == SpeedSource)
        feedSpeed(records, *this);
    else
        feedMileage(records, *this);
}

void SysVariable::readData(Vaultra::IDatabase* database, CollisionIntervals* collisions, const DateTime* begin,
                           const DateTime* end)
{
    if (sourceType() != OnOffSource)
        return;
    std::vector<CommonData::SysData> records;
    database->GetSysDataList(serial(), records, begin, end, true, *collisions);
    feedOnOff(records, *this);
}

}  // namespace VariableLibrary
