/*
 * One struct per record kind, each giving its table, insert text, trace formats and two static
 * functions: BindFields sets the record's fields into the insert, and ReadFields takes them from a
 * `select *` row. The reading and adding templates take the struct as a type argument and never
 * look at the record layout themselves. Bind positions 1 and 2 of every insert are the Device and
 * DateTime placeholders, so fields start at position 3. In a read row, columns 1 to 3 are id,
 * Device and DateTime, so each field sits one column later than its bind position.
 */
#pragma once
// The seven kinds of device records as the local database stores them: table,
// insert statement, trace texts, and how each field is bound into the insert
// and read back from `select *` (columns id, Device, DateTime come first).
//
// Fields widened for storage keep their sign when the field is signed and are
// zero-extended when it is not; reading back narrows the column to the field.

#include "common/CommonData.h"
#include "common/TableType.h"
#include "database/firebird/Statement.h"

namespace Vaultra {
namespace Records {

// A NULL column reads as 0.
inline int32_t Integer(const Fb::Statement& statement, int column)
{
    int32_t value = 0;
    statement.GetInteger(column, value);
    return value;
}

inline float Real(const Fb::Statement& statement, int column)
{
    // The value starts at 0, so a column that GetFloat does not fill reads as 0, as Integer does.
    float value = 0;
    statement.GetFloat(column, value);
    return value;
}

// Every tag table: Number and Val after the time.
template <class Tag>
struct TagColumns {
    using Record = Tag;
    // Bind position 3 becomes read column 4 and position 4 becomes column 5, the shift the `select
    // *` id column causes.
    static void BindFields(Fb::Statement& statement, const Record& record)
    {
        statement.SetInteger(3, record.Number);
        BindValue(statement, record.Value);
    }
    static void ReadFields(const Fb::Statement& statement, Record& record)
    {
        record.Number = Integer(statement, 4);
        ReadValue(statement, record.Value);
    }
    // The overload is picked by the type of the tag's Value field, so each tag kind binds its
    // value through the matching setter.
    static void BindValue(Fb::Statement& statement, bool value) { statement.SetBoolean(4, value); }
    static void BindValue(Fb::Statement& statement, int8_t value) { statement.SetInteger(4, value); }
    static void BindValue(Fb::Statement& statement, int32_t value) { statement.SetInteger(4, value); }
    static void BindValue(Fb::Statement& statement, float value) { statement.SetFloat(4, value); }
    // A bool stored with SetBoolean is read back as an integer: any nonzero column value gives
    // true.
    static void ReadValue(const Fb::Statement& statement, bool& value) { value = Integer(statement, 5) != 0; }
    static void ReadValue(const Fb::Statement& statement, int8_t& value) { value = int8_t(Integer(statement, 5)); }
    static void ReadValue(const Fb::Statement& statement, int32_t& value) { value = Integer(statement, 5); }
    static void ReadValue(const Fb::Statement& statement, float& value) { value = Real(statement, 5); }
};

struct GPS {
    using Record = CommonData::GPSData;
    // Only GPS sets refusesEmptyList; the other six kinds set it false.
    static constexpr enTableType table = tabGPS;
    static constexpr bool refusesEmptyList = true;
    // Six placeholders: Device, DateTime, then the four fields bound at positions 3 to 6.
    static constexpr const char* insertSql = "insert into GPS values(GEN_ID(Gen_GPS_ID, 1),?,?,?,?,?,?)";
    static constexpr const char* addText = "Добавление GPS данных устройства: %d";
    static constexpr const char* addFailedText = "Невозможно добавление GPS данных устройства: %d";
    static constexpr const char* readText = "Чтение GPS данных устройства: %d";
    // Each %d in the trace texts takes the device's serial number.
    static constexpr const char* readFailedText = "Невозможно прочитать GPS данные устройства: %d";

    // The table holds latitude before longitude, the record the other way round.
    static void BindFields(Fb::Statement& statement, const Record& record)
    {
        statement.SetInteger(3, record.Speed);
        statement.SetInteger(4, record.Direction);
        statement.SetFloat(5, record.Latitude);
        statement.SetFloat(6, record.Longitude);
    }
    static void ReadFields(const Fb::Statement& statement, Record& record)
    {
        // Speed, bound at 3, comes back from column 4; Longitude, bound at 6, from column 7.
        record.Speed = Integer(statement, 4);
        // The int8_t cast narrows the stored integer back to the field; a value bound from an
        // int8_t field fits and comes back unchanged.
        record.Direction = int8_t(Integer(statement, 5));
        record.Latitude = Real(statement, 6);
        record.Longitude = Real(statement, 7);
    }
};

struct Sys {
    using Record = CommonData::SysData;
    static constexpr enTableType table = tabSys;
    static constexpr bool refusesEmptyList = false;
    // As for GPS, six placeholders: two for Device and DateTime, four for the fields.
    static constexpr const char* insertSql = "insert into Sys values(GEN_ID(Gen_Sys_ID, 1),?,?,?,?,?,?)";
    static constexpr const char* addText = "Добавление системных данных устройства: %d";
    static constexpr const char* addFailedText = "Невозможно добавление системных данных устройства: %d";
    static constexpr const char* readText = "Чтение системных данных устройства: %d";
    static constexpr const char* readFailedText = "Невозможно прочитать системные данные устройства: %d";

    static void BindFields(Fb::Statement& statement, const Record& record)
    {
        statement.SetInteger(3, record.Type);
        statement.SetInteger(4, record.cData);
        statement.SetInteger(5, record.nData);
        statement.SetFloat(6, record.fData);
    }
    static void ReadFields(const Fb::Statement& statement, Record& record)
    {
        // Type and cData are narrowed to int8_t on reading, while nData and fData come back at
        // full width.
        record.Type = int8_t(Integer(statement, 4));
        record.cData = int8_t(Integer(statement, 5));
        record.nData = Integer(statement, 6);
        record.fData = Real(statement, 7);
    }
};

struct Diesel {
    using Record = CommonData::DieselData;
    static constexpr enTableType table = tabDiesel;
    static constexpr bool refusesEmptyList = false;
    static constexpr const char* insertSql =
        "insert into Diesel values(GEN_ID(gen_diesel_id, 1),?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    static constexpr const char* addText = "Добавление данных дизеля устройства: %d";
    static constexpr const char* addFailedText = "Невозможно добавление данных дизеля устройства: %d";
    static constexpr const char* readText = "Чтение данных дизеля устройства: %d";
    static constexpr const char* readFailedText = "Невозможно прочитать данные дизеля устройства: %d";

    // The table holds FuelLevel before WorkTime, unlike the record.
    static void BindFields(Fb::Statement& statement, const Record& record)
    {
        statement.SetInteger(3, record.Number);
        statement.SetInteger(4, record.State);
        statement.SetInteger(5, record.DRT);
        statement.SetInteger(6, record.FuelLevel);
        statement.SetInteger(7, record.WorkTime);
        statement.SetInteger(8, record.RefrigTemp);
        statement.SetInteger(9, record.OilPress);
        statement.SetInteger(10, record.OilTemp);
        statement.SetInteger(11, record.AirTemp);
        // Each of the six entries gets its own smallint placeholder: Thermopairs[0] goes to 12 and
        // Thermopairs[5] to 17.
        for (int i = 0; i < 6; ++i)
            statement.SetSmallint(12 + i, record.Thermopairs[i]);
    }
    static void ReadFields(const Fb::Statement& statement, Record& record)
    {
        // Number and State are read as uint8_t, so the cast keeps the unsigned range of their
        // fields.
        record.Number = uint8_t(Integer(statement, 4));
        record.State = uint8_t(Integer(statement, 5));
        record.DRT = Integer(statement, 6);
        record.FuelLevel = int16_t(Integer(statement, 7));
        record.WorkTime = Integer(statement, 8);
        record.RefrigTemp = int8_t(Integer(statement, 9));
        record.OilPress = int8_t(Integer(statement, 10));
        record.OilTemp = int8_t(Integer(statement, 11));
        record.AirTemp = int8_t(Integer(statement, 12));
        // The thermocouples come back from columns 13 to 18, one past their bind positions 12 to
        // 17.
        for (int i = 0; i < 6; ++i)
            record.Thermopairs[i] = int16_t(Integer(statement, 13 + i));
    }
};

// The four tag kinds take their columns from TagColumns, so each one adds only its table, insert
// text and trace formats.
struct BitTag : TagColumns<CommonData::BitTag> {
    static constexpr enTableType table = tabBitTag;
    static constexpr bool refusesEmptyList = false;
    // Four placeholders: Device, DateTime, Number at 3 and Value at 4.
    static constexpr const char* insertSql = "insert into BitTag values(GEN_ID(Gen_BitTag_ID, 1),?,?,?,?)";
    static constexpr const char* addText = "Добавление битовых тэгов устройства: %d";
    static constexpr const char* addFailedText = "Невозможно добавление битовых тэгов устройства: %d";
    static constexpr const char* readText = "Чтение битовых тэгов устройства: %d";
    static constexpr const char* readFailedText = "Невозможно прочитать битовые тэги устройства: %d";
};

struct ByteTag : TagColumns<CommonData::ByteTag> {
    static constexpr enTableType table = tabByteTag;
    static constexpr bool refusesEmptyList = false;
    static constexpr const char* insertSql = "insert into ByteTag values(GEN_ID(Gen_ByteTag_ID, 1),?,?,?,?)";
    static constexpr const char* addText = "Добавление байтовых тэгов устройства: %d";
    static constexpr const char* addFailedText = "Невозможно добавление байтовых тэгов устройства: %d";
    static constexpr const char* readText = "Чтение байтовых тэгов устройства: %d";
    static constexpr const char* readFailedText = "Невозможно прочитать байтовые тэги устройства: %d";
};

struct IntTag : TagColumns<CommonData::IntTag> {
    static constexpr enTableType table = tabIntTag;
    static constexpr bool refusesEmptyList = false;
    static constexpr const char* insertSql = "insert into IntTag values(GEN_ID(Gen_IntTag_ID, 1),?,?,?,?)";
    static constexpr const char* addText = "Добавление целых тэгов устройства: %d";
    static constexpr const char* addFailedText = "Невозможно добавление целых тэгов устройства: %d";
    static constexpr const char* readText = "Чтение целых тэгов устройства: %d";
    static constexpr const char* readFailedText = "Невозможно прочитать целые тэги устройства: %d";
};

struct FloatTag : TagColumns<CommonData::FloatTag> {
    static constexpr enTableType table = tabFloatTag;
    static constexpr bool refusesEmptyList = false;
    static constexpr const char* insertSql = "insert into FloatTag values(GEN_ID(Gen_FloatTag_ID, 1),?,?,?,?)";
    static constexpr const char* addText = "Добавление вещественных тэгов устройства: %d";
    static constexpr const char* addFailedText = "Невозможно добавление вещественных тэгов устройства: %d";
    static constexpr const char* readText = "Чтение вещественных тэгов устройства: %d";
    static constexpr const char* readFailedText = "Невозможно прочитать вещественные тэги устройства: %d";
};

}  // namespace Records
}  // namespace Vaultra
