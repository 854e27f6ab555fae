/*
 * Tests the schema a new database gets and how a connect repairs an existing one: columns with
 * their types, keys, indexes, generators, version 1.6 and the database settings. The tests that
 * change the file first disconnect the instance, change the database through Direct, and then
 * connect again. A connect creates only the tables that are missing, with their indexes and keys,
 * keeps the rows of the other tables and the value of a generator left behind, and reports a table
 * it cannot create.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/database/DatabaseTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

// Every column of the user tables as "TABLE.COLUMN TYPE[ NOT NULL]", in
// column order.
const char* const kColumns =
    "select trim(rf.rdb$relation_name) || '.' || trim(rf.rdb$field_name) || ' ' || "
    "  case f.rdb$field_type when 7 then 'SMALLINT' when 8 then 'INTEGER' when 16 then 'BIGINT' "
    "    when 10 then 'FLOAT' when 35 then 'TIMESTAMP' "
    "    when 37 then 'VARCHAR(' || f.rdb$character_length || ')' else 'TYPE ' || f.rdb$field_type end || "
    "  case when rf.rdb$null_flag = 1 then ' NOT NULL' else '' end "
    "from rdb$relation_fields rf join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
    "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
    "where coalesce(r.rdb$system_flag, 0) = 0 order by rf.rdb$relation_name, rf.rdb$field_position";

// No SetUp of its own: each test calls CreateDatabase itself and may disconnect before changing
// the file.
class SchemaTest : public TestSupport::LocalDatabaseTest {};

TEST_F(SchemaTest, NewDatabaseHoldsTheFullSchemaAtVersion16)
{
    CreateDatabase();
    EXPECT_TRUE(db->IsConnected());
    auto& sql = Direct();

    // Columns of every user table, sorted by table then position; every ID is BIGINT NOT NULL, and
    // a type code kColumns does not map shows as "TYPE n", so an unexpected type fails visibly.
    EXPECT_EQ(sql.Strings(kColumns),
              (Strings{
                  "BITTAG.ID BIGINT NOT NULL", "BITTAG.DEVICE INTEGER", "BITTAG.DATETIME TIMESTAMP",
                  "BITTAG.NUMBER INTEGER", "BITTAG.VAL INTEGER",
                  "BYTETAG.ID BIGINT NOT NULL", "BYTETAG.DEVICE INTEGER", "BYTETAG.DATETIME TIMESTAMP",
                  "BYTETAG.NUMBER INTEGER", "BYTETAG.VAL INTEGER",
                  "DBVERSION.HVERSION INTEGER NOT NULL", "DBVERSION.LVERSION INTEGER NOT NULL",
                  "DEVICE.SN INTEGER NOT NULL", "DEVICE.NAME VARCHAR(255)", "DEVICE.NOTES VARCHAR(255)",
                  "DEVICE.COMPORT VARCHAR(6)", "DEVICE.BAUDRATE INTEGER", "DEVICE.CLEARDEVAFTERREAD SMALLINT",
                  "DEVICE.CARDCODE INTEGER", "DEVICE.OBJECTGROUP INTEGER",
                  "DIESEL.ID BIGINT NOT NULL", "DIESEL.DEVICE INTEGER", "DIESEL.DATETIME TIMESTAMP",
                  "DIESEL.NUMBER INTEGER", "DIESEL.STATE INTEGER", "DIESEL.DRT INTEGER",
                  "DIESEL.FUELLEVEL INTEGER", "DIESEL.WORKTIME INTEGER", "DIESEL.REFRIGTEMP INTEGER",
                  "DIESEL.OILPRESS INTEGER", "DIESEL.OILTEMP INTEGER", "DIESEL.AIRTEMP INTEGER",
                  "DIESEL.THERMOPAIR0 INTEGER", "DIESEL.THERMOPAIR1 INTEGER", "DIESEL.THERMOPAIR2 INTEGER",
                  "DIESEL.THERMOPAIR3 INTEGER", "DIESEL.THERMOPAIR4 INTEGER", "DIESEL.THERMOPAIR5 INTEGER",
                  "FLOATTAG.ID BIGINT NOT NULL", "FLOATTAG.DEVICE INTEGER", "FLOATTAG.DATETIME TIMESTAMP",
                  "FLOATTAG.NUMBER INTEGER", "FLOATTAG.VAL FLOAT",
                  "GPS.ID BIGINT NOT NULL", "GPS.DEVICE INTEGER", "GPS.DATETIME TIMESTAMP", "GPS.SPEED INTEGER",
                  "GPS.DIRECTION INTEGER", "GPS.LATITUDE FLOAT", "GPS.LONGITUDE FLOAT",
                  "INTTAG.ID BIGINT NOT NULL", "INTTAG.DEVICE INTEGER", "INTTAG.DATETIME TIMESTAMP",
                  "INTTAG.NUMBER INTEGER", "INTTAG.VAL INTEGER",
                  "JOURNALPARAM.DEVICE INTEGER NOT NULL", "JOURNALPARAM.FRAMEPTR INTEGER",
                  "JOURNALPARAM.ROTATIONCOUNT INTEGER", "JOURNALPARAM.SESSIONID INTEGER",
                  "OBJECTGROUP.ID INTEGER NOT NULL", "OBJECTGROUP.NAME VARCHAR(255)",
                  "OBJECTGROUP.NOTES VARCHAR(255)",
                  "SYS.ID BIGINT NOT NULL", "SYS.DEVICE INTEGER", "SYS.DATETIME TIMESTAMP", "SYS.TYPE INTEGER",
                  "SYS.CDATA SMALLINT", "SYS.NDATA INTEGER", "SYS.FDATA FLOAT",
              }));

    // Primary and foreign keys sorted by name. Sys's primary key is PK_SYSTAG and ObjectGroup's is
    // PK_GROUP; a new Device gets FK_DEVICEGROUP to its group, while JournalParam and DBVersion
    // have no primary key here.
    EXPECT_EQ(sql.Strings("select trim(rdb$constraint_name) || ' ' || trim(rdb$constraint_type) || ' ' || "
                          "trim(rdb$relation_name) from rdb$relation_constraints "
                          "where rdb$constraint_type in ('PRIMARY KEY', 'FOREIGN KEY') order by 1"),
              (Strings{
                  "FK_BITTAG FOREIGN KEY BITTAG", "FK_BYTETAG FOREIGN KEY BYTETAG",
                  "FK_DEVICEGROUP FOREIGN KEY DEVICE", "FK_DIESEL FOREIGN KEY DIESEL",
                  "FK_FLOATTAG FOREIGN KEY FLOATTAG", "FK_GPS FOREIGN KEY GPS", "FK_INTTAG FOREIGN KEY INTTAG",
                  "FK_JOURNALPARAM FOREIGN KEY JOURNALPARAM", "FK_SYS FOREIGN KEY SYS",
                  "PK_BITTAG PRIMARY KEY BITTAG", "PK_BYTETAG PRIMARY KEY BYTETAG", "PK_DEVICE PRIMARY KEY DEVICE",
                  "PK_DIESEL PRIMARY KEY DIESEL", "PK_FLOATTAG PRIMARY KEY FLOATTAG", "PK_GPS PRIMARY KEY GPS",
                  "PK_GROUP PRIMARY KEY OBJECTGROUP", "PK_INTTAG PRIMARY KEY INTTAG",
                  "PK_SYSTAG PRIMARY KEY SYS",
              }));

    // Only indexes named ..._IDX; the escape makes the underscore literal instead of a
    // one-character wildcard. GPS and Sys have no Number index.
    EXPECT_EQ(sql.Strings("select trim(i.rdb$index_name) || ' ' || trim(s.rdb$field_name) from rdb$indices i "
                          "join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name "
                          "where trim(i.rdb$index_name) like '%\\_IDX' escape '\\' order by 1"),
              (Strings{
                  "BITTAG_DATETIME_IDX DATETIME", "BITTAG_DEVICE_IDX DEVICE", "BITTAG_NUMBER_IDX NUMBER",
                  "BYTETAG_DATETIME_IDX DATETIME", "BYTETAG_DEVICE_IDX DEVICE", "BYTETAG_NUMBER_IDX NUMBER",
                  "DIESEL_DATETIME_IDX DATETIME", "DIESEL_DEVICE_IDX DEVICE", "DIESEL_NUMBER_IDX NUMBER",
                  "FLOATTAG_DATETIME_IDX DATETIME", "FLOATTAG_DEVICE_IDX DEVICE", "FLOATTAG_NUMBER_IDX NUMBER",
                  "GPS_DATETIME_IDX DATETIME", "GPS_DEVICE_IDX DEVICE", "INTTAG_DATETIME_IDX DATETIME",
                  "INTTAG_DEVICE_IDX DEVICE", "INTTAG_NUMBER_IDX NUMBER", "SYS_DATETIME_IDX DATETIME",
                  "SYS_DEVICE_IDX DEVICE",
              }));

    // Eight generators, one for each table with an id; the Device, DBVersion and JournalParam
    // tables have none.
    const Strings generators = sql.Strings(
        "select trim(rdb$generator_name) from rdb$generators where coalesce(rdb$system_flag, 0) = 0 order by 1");
    EXPECT_EQ(generators, (Strings{"GEN_BITTAG_ID", "GEN_BYTETAG_ID", "GEN_DIESEL_ID", "GEN_FLOATTAG_ID",
                                   "GEN_GPS_ID", "GEN_GROUP_ID", "GEN_INTTAG_ID", "GEN_SYS_ID"}));
    // Step 0 reads a generator without advancing it; each stands at 1 in a new database.
    for (const std::string& generator : generators)
        EXPECT_EQ(sql.Integer("select gen_id(" + generator + ", 0) from rdb$database"), 1) << generator;

    EXPECT_EQ(sql.Strings("select HVersion || '.' || LVersion from DBVersion"), Strings{"1.6"});
    EXPECT_EQ(sql.Integer("select count(*) from ObjectGroup"), 0);
    // A new database uses pages of 8192 bytes, SQL dialect 3 and the WIN1252 character set.
    EXPECT_EQ(sql.Integer("select mon$page_size from mon$database"), 8192);
    EXPECT_EQ(sql.Integer("select mon$sql_dialect from mon$database"), 3);
    EXPECT_EQ(sql.Strings("select rdb$character_set_name from rdb$database"), Strings{"WIN1252"});
}

TEST_F(SchemaTest, ConnectCreatesOnlyTheTablesThatAreMissing)
{
    CreateDatabase();
    // The instance is disconnected before the file is changed through Direct.
    db->Disconnect();
    auto& sql = Direct();
    sql.AddDevice(5);
    // A row with a known id and speed shows whether GPS was left alone or created again.
    sql.Execute("insert into GPS(id, Device, Speed) values(100, 5, 42)");
    // JournalParam has no generator, so it is dropped alone; FloatTag is dropped with its
    // generator, so both must be created.
    sql.Execute("drop table JournalParam");
    sql.Execute("drop table FloatTag");
    sql.Execute("drop generator Gen_FloatTag_ID");

    ASSERT_TRUE(db->Connect("", path.c_str(), "SYSDBA", "", false));
    EXPECT_TRUE(sql.TableExists("JOURNALPARAM"));
    EXPECT_TRUE(sql.TableExists("FLOATTAG"));
    // Tables that already existed keep their rows, so only the two dropped ones were created.
    EXPECT_EQ(sql.Integer("select Speed from GPS where id = 100"), 42) << "existing tables keep their rows";
    EXPECT_EQ(sql.Integer("select count(*) from Device"), 1);
}

// A table dropped without its generator is created again, the generator kept
// with its value, at this connect and at every later one.
TEST_F(SchemaTest, TableIsCreatedAgainBesideItsLeftOverGenerator)
{
    CreateDatabase();
    db->Disconnect();
    auto& sql = Direct();
    sql.Execute("drop table FloatTag");
    // The generator outlives its table and is set to 57, a value a new generator would not have.
    sql.Execute("set generator Gen_FloatTag_ID to 57");
    // Diesel is dropped while its generator stays at 1.
    sql.Execute("drop table Diesel");

    // A second connect finds both tables present and must not fail on them or on their generators.
    for (int connect = 0; connect < 2; ++connect) {
        ASSERT_TRUE(db->Connect("", path.c_str(), "SYSDBA", "", false));
        EXPECT_TRUE(sql.TableExists("FLOATTAG")) << "connect " << connect;
        EXPECT_TRUE(sql.TableExists("DIESEL")) << "connect " << connect;
        db->Disconnect();
    }
    // The created FloatTag gets its three indexes, as in a new database.
    EXPECT_EQ(sql.Strings("select trim(rdb$index_name) from rdb$indices where rdb$relation_name = 'FLOATTAG' "
                          "and rdb$index_name like 'FLOATTAG%' order by 1"),
              (Strings{"FLOATTAG_DATETIME_IDX", "FLOATTAG_DEVICE_IDX", "FLOATTAG_NUMBER_IDX"}));
    EXPECT_EQ(sql.Strings("select trim(rdb$constraint_name) from rdb$relation_constraints "
                          "where rdb$relation_name = 'FLOATTAG' and rdb$constraint_type in "
                          "('PRIMARY KEY', 'FOREIGN KEY') order by 1"),
              (Strings{"FK_FLOATTAG", "PK_FLOATTAG"}));
    EXPECT_EQ(sql.Integer("select gen_id(Gen_FloatTag_ID, 0) from rdb$database"), 57) << "the generator is kept";
    // Diesel's left-over generator keeps its value of 1.
    EXPECT_EQ(sql.Integer("select gen_id(Gen_Diesel_ID, 0) from rdb$database"), 1);

    // Device 5 is added so that the foreign key allows the record.
    sql.AddDevice(5);
    ASSERT_TRUE(db->Connect("", path.c_str(), "SYSDBA", "", false));
    std::vector<CommonData::FloatTag> tags(1);
    tags[0].Time = TestSupport::At(2024, 1, 2);
    EXPECT_TRUE(db->AddFloatTagList(5, tags));
    // The first record takes the kept generator's next value: 57 + 1 = 58.
    EXPECT_EQ(sql.Integer("select id from FloatTag"), 58);
}

TEST_F(SchemaTest, ATableThatCannotBeCreatedIsReported)
{
    CreateDatabase();
    db->Disconnect();
    // An index of another table holding one of FloatTag's index names makes
    // the creation of FloatTag fail as a whole.
    Direct().Execute("drop table FloatTag");
    // The index takes a name FloatTag needs, so creating FloatTag fails.
    Direct().Execute("create index FloatTag_Number_Idx on GPS(Speed)");

    EXPECT_TRUE(db->Connect("", path.c_str(), "SYSDBA", "", false)) << "an existing database still connects";
    // The failed creation leaves no part of the table behind.
    EXPECT_FALSE(Direct().TableExists("FLOATTAG")) << "nothing of the failed table remains";
    // LogRecords gives each log record apart, so whole records are compared, without their CRLF.
    const auto records = LogRecords();
    EXPECT_NE(std::find(records.begin(), records.end(), "(Отладка) - Таблица FloatTag не создана"), records.end());
    EXPECT_NE(std::find(records.begin(), records.end(), "(Ошибка) - Невозможно создать таблицу FloatTag"),
              records.end());
}

}  // namespace
