#include "database/local/SchemaStatements.h"

#include <cctype>

#include "database/firebird/Statement.h"
#include "database/firebird/Transaction.h"

namespace Vaultra {

namespace {

void ExecuteWithCurrentVersion(Fb::Statement& statement, const char* sql)
{
    statement.Prepare(sql);
    statement.SetInteger(1, kVersionMajor);
    statement.SetInteger(2, kVersionMinor);
    statement.Execute();
}

}  // namespace

void WriteCurrentVersion(const std::shared_ptr<Fb::Attachment>& database)
{
    auto transaction = std::make_shared<Fb::Transaction>(database);
    // Two connections that find the table empty at once would each add a
    // row: the reservation makes the second wait, then update the first one's.
    transaction->StartReserving("DBVERSION");
    Fb::Statement statement(transaction);
    ExecuteWithCurrentVersion(statement, "update DBVersion set HVersion=?, LVersion=?");
    if (statement.AffectedRows() == 0)
        ExecuteWithCurrentVersion(statement, "insert into DBVersion values(?,?)");
    transaction->Commit();
}

std::string GeneratorOf(const char* statement)
{
    static const char* const kPrefixes[] = {"create generator ", "set generator "};
    const std::string text = statement;
    for (const char* prefix : kPrefixes) {
        const std::string start = prefix;
        if (text.compare(0, start.size(), start) != 0)
            continue;
        std::string name = text.substr(start.size(), text.find_first_of(" ;", start.size()) - start.size());
        for (char& c : name)
            c = char(toupper(static_cast<unsigned char>(c)));
        return name;
    }
    return "";
}

namespace {

const std::vector<const char*> kDBVersion = {
    "create table DBVersion(HVersion integer not null,LVersion integer not null);",
};

const std::vector<const char*> kObjectGroup = {
    "create table ObjectGroup(id integer not null,Name varchar(255),Notes varchar(255));",
    "alter table ObjectGroup add constraint PK_Group primary key (id)",
    "create generator Gen_Group_ID;",
    "set generator Gen_Group_ID to 1;",
};

const std::vector<const char*> kDevice = {
    "create table Device(SN integer not null,Name varchar(255),Notes varchar(255),COMPort varchar(6),"
    "BaudRate integer,ClearDevAfterRead smallint,CardCode integer,ObjectGroup integer)",
    "alter table Device add constraint PK_Device primary key (SN)",
    "alter table Device add constraint FK_DeviceGroup foreign key (ObjectGroup) references ObjectGroup(id)",
};

const std::vector<const char*> kGPS = {
    "create table GPS(id bigint not null,Device integer,DateTime timestamp,Speed int,Direction int,"
    "latitude float,longitude float)",
    "alter table GPS add constraint PK_GPS primary key (ID);",
    "alter table GPS add constraint FK_GPS foreign key (Device) references Device(SN);",
    "create generator Gen_GPS_ID;",
    "set generator Gen_GPS_ID to 1;",
    "create index GPS_DateTime_Idx on GPS(DateTime)",
    "create index GPS_Device_Idx on GPS(Device)",
};

const std::vector<const char*> kDiesel = {
    "create table Diesel(id bigint not null,Device integer,DateTime timestamp,Number integer,State integer,"
    "DRT integer,FuelLevel integer,WorkTime integer,RefrigTemp integer,OilPress integer,OilTemp integer,"
    "AirTemp integer,Thermopair0 integer,Thermopair1 integer,Thermopair2 integer,Thermopair3 integer,"
    "Thermopair4 integer,Thermopair5 integer)",
    "alter table Diesel add constraint PK_Diesel primary key (ID);",
    "alter table Diesel add constraint FK_Diesel foreign key (Device) references Device(SN);",
    "create generator Gen_Diesel_ID;",
    "set generator Gen_Diesel_ID to 1;",
    "create index Diesel_DateTime_Idx on Diesel(DateTime)",
    "create index Diesel_Number_Idx on Diesel(Number)",
    "create index Diesel_Device_Idx on Diesel(Device)",
};

const std::vector<const char*> kSys = {
    "create table Sys(id bigint not null,Device integer,DateTime timestamp,Type integer,cData smallint,"
    "nData integer,fData float)",
    "alter table Sys add constraint PK_SysTag primary key (ID);",
    "alter table Sys add constraint FK_Sys foreign key (Device) references Device(SN);",
    "create generator Gen_Sys_ID;",
    "set generator Gen_Sys_ID to 1;",
    "create index Sys_DateTime_Idx on Sys(DateTime)",
    "create index Sys_Device_Idx on Sys(Device)",
};

const std::vector<const char*> kBitTag = {
    "create table BitTag(id bigint not null,Device integer,DateTime timestamp,Number integer,Val integer)",
    "alter table BitTag add constraint PK_BitTag primary key (ID);",
    "alter table BitTag add constraint FK_BitTag foreign key (Device) references Device(SN);",
    "create generator Gen_BitTag_ID;",
    "set generator Gen_BitTag_ID to 1;",
    "create index BitTag_DateTime_Idx on BitTag(DateTime)",
    "create index BitTag_Number_Idx on BitTag(Number)",
    "create index BitTag_Device_Idx on BitTag(Device)",
};

const std::vector<const char*> kByteTag = {
    "create table ByteTag(id bigint not null,Device integer,DateTime timestamp,Number integer,Val integer)",
    "alter table ByteTag add constraint PK_ByteTag primary key (ID);",
    "alter table ByteTag add constraint FK_ByteTag foreign key (Device) references Device(SN);",
    "create generator Gen_ByteTag_ID;",
    "set generator Gen_ByteTag_ID to 1;",
    "create index ByteTag_DateTime_Idx on ByteTag(DateTime)",
    "create index ByteTag_Number_Idx on ByteTag(Number)",
    "create index ByteTag_Device_Idx on ByteTag(Device)",
};

const std::vector<const char*> kIntTag = {
    "create table IntTag(id bigint not null,Device integer,DateTime timestamp,Number integer,Val integer)",
    "alter table IntTag add constraint PK_IntTag primary key (ID);",
    "alter table IntTag add constraint FK_IntTag foreign key (Device) references Device(SN);",
    "create generator Gen_IntTag_ID;",
    "set generator Gen_IntTag_ID to 1;",
    "create index IntTag_DateTime_Idx on IntTag(DateTime)",
    "create index IntTag_Number_Idx on IntTag(Number)",
    "create index IntTag_Device_Idx on IntTag(Device)",
};

const std::vector<const char*> kFloatTag = {
    "create table FloatTag(id bigint not null,Device integer,DateTime timestamp,Number integer,Val float)",
    "alter table FloatTag add constraint PK_FloatTag primary key (ID);",
    "alter table FloatTag add constraint FK_FloatTag foreign key (Device) references Device(SN);",
    "create generator Gen_FloatTag_ID;",
    "set generator Gen_FloatTag_ID to 1;",
    "create index FloatTag_DateTime_Idx on FloatTag(DateTime)",
    "create index FloatTag_Number_Idx on FloatTag(Number)",
    "create index FloatTag_Device_Idx on FloatTag(Device)",
};

const std::vector<const char*> kJournalParam = {
    "create table JournalParam(Device integer not null,FramePtr integer,RotationCount integer,"
    "SessionID integer);",
    "alter table JournalParam add constraint FK_JournalParam foreign key (Device) references Device(SN);",
};

const std::vector<const char*> kNone;

}  // namespace

const std::vector<const char*>& CreationStatements(enTableType table)
{
    switch (table) {
    case tabDevice: return kDevice;
    case tabGPS: return kGPS;
    case tabDiesel: return kDiesel;
    case tabSys: return kSys;
    case tabBitTag: return kBitTag;
    case tabByteTag: return kByteTag;
    case tabIntTag: return kIntTag;
    case tabFloatTag: return kFloatTag;
    case tabJournalParam: return kJournalParam;
    case tabObjectGroup: return kObjectGroup;
    case tabDBVersion: return kDBVersion;
    }
    return kNone;
}

const std::vector<enTableType>& BaseTableOrder()
{
    static const std::vector<enTableType> order = {
        tabDBVersion, tabObjectGroup, tabDevice, tabGPS, tabDiesel, tabSys,
        tabBitTag, tabByteTag, tabIntTag, tabFloatTag, tabJournalParam,
    };
    return order;
}

}  // namespace Vaultra
