#include "database/local/TimestampConversion.h"

#include "database/firebird/Timestamp.h"

namespace Vaultra {

void ToTimestamp(CommonData::DateTime& time, ISC_TIMESTAMP& timestamp)
{
    if (time.year == 0)
        time.year = 1;
    if (time.month == 0)
        time.month = 1;
    if (time.day == 0)
        time.day = 1;
    if (!Fb::EncodeDate(time.year, time.month, time.day, timestamp.timestamp_date))
        Fb::EncodeDate(1, 1, 1, timestamp.timestamp_date);
    if (!Fb::EncodeTime(time.hour, time.minute, time.second, timestamp.timestamp_time))
        timestamp.timestamp_time = 0;
}

void FromTimestamp(const ISC_TIMESTAMP& timestamp, CommonData::DateTime& time)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    Fb::DecodeDate(timestamp.timestamp_date, year, month, day);
    Fb::DecodeTime(timestamp.timestamp_time, hour, minute, second);
    time = CommonData::MakeDateTime(year, month, day, hour, minute, second);
}

}  // namespace Vaultra
