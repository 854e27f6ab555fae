/*
 * Helpers for database tests. DirectConnection opens its own Firebird attachment as SYSDBA and
 * runs each statement or query in a transaction of its own. LocalDatabaseTest points XDG_DATA_HOME
 * into a temporary folder, so the library's trace log can be read back through Log and LogRecords.
 * BuildWithIsql builds a 1.5-schema database from SQL scripts with isql-fb. TraceRecords strips
 * each record line's time stamp and empty name.
 */
#include "tests/database/DatabaseTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/Cp1251.h"
#include "database/firebird/Attachment.h"
#include "database/firebird/Transaction.h"
#include "database/local/DatabaseImpl.h"

namespace TestSupport {

using Vaultra::Fb::Attachment;
using Vaultra::Fb::Statement;
using Vaultra::Fb::Transaction;

CommonData::DateTime At(int year, int month, int day, int hour, int minute, int second)
{
    return CommonData::MakeDateTime(year, month, day, hour, minute, second);
}

DirectConnection::DirectConnection(const std::string& database, const std::string& server,
                                   const std::string& password)
{
    Vaultra::Fb::ConnectionParams params;
    params.server = server;
    params.database = database;
    params.user = "SYSDBA";
    params.password = password;
    params.charset = "WIN1252";
    attachment_ = std::make_shared<Attachment>(params);
    attachment_->Attach();
}

DirectConnection::~DirectConnection() = default;

void DirectConnection::Execute(const std::string& sql)
{
    // Each call commits on its own, so rows inserted by Execute are visible to later Query calls
    // and to other attachments.
    auto transaction = std::make_shared<Transaction>(attachment_);
    transaction->Start();
    Statement statement(transaction);
    statement.ExecuteImmediate(sql);
    transaction->Commit();
}

void DirectConnection::Query(const std::string& sql, const std::function<void(const Statement&)>& onRow)
{
    auto transaction = std::make_shared<Transaction>(attachment_);
    transaction->Start();
    {
        Statement statement(transaction);
        statement.Prepare(sql);
        statement.Execute();
        while (statement.Fetch())
            onRow(statement);
    }
    transaction->Commit();
}

// Only the first row's first column is read. With no rows, `fallback` is returned unchanged.
int64_t DirectConnection::Integer(const std::string& sql, int64_t fallback)
{
    int64_t value = fallback;
    bool first = true;
    Query(sql, [&](const Statement& row) {
        if (first)
            row.GetBigint(1, value);
        first = false;
    });
    return value;
}

std::vector<std::string> DirectConnection::Strings(const std::string& sql)
{
    std::vector<std::string> values;
    Query(sql, [&](const Statement& row) {
        std::string value;
        row.GetString(1, value);
        // This trims CHAR padding: "SN  " becomes "SN". For an all-space value, find_last_not_of
        // returns npos, and npos + 1 wraps to 0, so the whole value is erased.
        value.erase(value.find_last_not_of(' ') + 1);
        values.push_back(value);
    });
    return values;
}

bool DirectConnection::TableExists(const std::string& table)
{
    return Integer("select count(*) from rdb$relations where rdb$relation_name = '" + table + "'") > 0;
}

void DirectConnection::AddDevice(int sn)
{
    Execute("insert into Device(SN, Name) values(" + std::to_string(sn) + ", 'device')");
}

LocalDatabaseTest::LocalDatabaseTest()
    : dataHome("XDG_DATA_HOME", (folder.Path() + "/data").c_str()), path(folder.File("test.fdb"))
{
}

Common::InterfacePtr<Vaultra::IDatabase> LocalDatabaseTest::NewInstance()
{
    return Common::InterfacePtr<Vaultra::IDatabase>(new Vaultra::DatabaseImpl);
}

void LocalDatabaseTest::CreateDatabase()
{
    db = NewInstance();
    ASSERT_TRUE(db->Connect("", path.c_str(), "SYSDBA", "", true)) << Log();
}

void LocalDatabaseTest::CreateDatabase(Schema schema)
{
    db = CreateDatabaseAt(path, schema);
}

Common::InterfacePtr<Vaultra::IDatabase> LocalDatabaseTest::CreateDatabaseAt(const std::string& file, Schema schema)
{
    // ASSERT inside BuildWithIsql returns only from that helper, so the fatal failure is checked
    // here before any connection is attempted.
    if (schema == Schema::UpgradedFrom15) {
        BuildWithIsql(file, {"schema-1.5.sql", "old-records.sql"});
        if (::testing::Test::HasFatalFailure())
            return {};
    }
    auto instance = NewInstance();
    // The final flag is true only for Created16. An upgraded database already exists as built by
    // isql.
    EXPECT_TRUE(instance->Connect("", file.c_str(), "SYSDBA", "", schema == Schema::Created16)) << Log();
    return instance;
}

std::string SchemaName(const ::testing::TestParamInfo<Schema>& info)
{
    return info.param == Schema::Created16 ? "Created16" : "UpgradedFrom15";
}

void PrintTo(Schema schema, std::ostream* out)
{
    *out << (schema == Schema::Created16 ? "created at 1.6" : "upgraded from 1.5");
}

std::string ClientCallFaultName(const ::testing::TestParamInfo<Vaultra::Testing::ClientCallFault>& info)
{
    switch (info.param) {
    case Vaultra::Testing::ClientCallFault::NotDone:
        return "NotDone";
    case Vaultra::Testing::ClientCallFault::ReplyLost:
        return "ReplyLost";
    case Vaultra::Testing::ClientCallFault::NotDoneRollbackLost:
        return "NotDoneRollbackLost";
    }
    return "Unknown";
}

DirectConnection& LocalDatabaseTest::Direct()
{
    // Opened on first use and kept for the fixture's lifetime.
    if (!direct_)
        direct_ = std::make_unique<DirectConnection>(path);
    return *direct_;
}

std::string LocalDatabaseTest::Log() const
{
    return Common::Cp1251ToUtf8(ReadFile(folder.Path() + "/data/Norvath/Vaultra.log"));
}

std::vector<std::string> LocalDatabaseTest::LogRecords() const
{
    return TraceRecords(Log());
}

namespace {

// A record's time and empty name; 0 stands for any digit.
const char kRecordPrefix[] = "00/00/0000 00:00:00  | [] ";
// The length is 26 bytes, which excludes the terminating null.
const size_t kRecordPrefixLength = sizeof kRecordPrefix - 1;

// Checked by hand, not by a regular expression: the tests that sweep every
// failure point read long logs many times.
bool HasRecordPrefix(const std::string& line)
{
    if (line.size() < kRecordPrefixLength)
        return false;
    for (size_t i = 0; i < kRecordPrefixLength; ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        // A '0' in the prefix accepts any digit, and every other byte must match exactly. So
        // "12/31/2024 23:59:59  | [] (Ошибка) - x" passes, while a line with "[DB]" fails at
        // '['+1.
        if (kRecordPrefix[i] == '0' ? !digit : line[i] != kRecordPrefix[i])
            return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> TraceRecords(const std::string& traceLog)
{
    std::vector<std::string> records;
    std::istringstream lines(traceLog);
    std::string line;
    while (std::getline(lines, line)) {
        // getline splits only on '\n'. Record lines end in "\r\n", while the closing line ends in
        // "\n" alone.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (HasRecordPrefix(line))
            records.push_back(line.substr(kRecordPrefixLength));
    }
    return records;
}

void BuildWithIsql(const std::string& path, const std::vector<std::string>& scripts, const std::string& extraSql)
{
    std::string script = path + ".sql";
    {
        std::ofstream out(script, std::ios::binary);
        out << "create database '" << path << "' user 'SYSDBA' page_size 8192 default character set WIN1252;\n";
        for (const std::string& name : scripts)
            out << ReadFile(std::string(NORVATH_TEST_SQL_DIR) + "/" + name) << "\n";
        out << extraSql << "\ncommit;\n";
    }
    std::string log = path + ".isql.log";
    // All isql-fb output goes to the log file, which is shown only when the command fails.
    std::string command = "isql-fb -q -b -ch WIN1252 -i '" + script + "' >'" + log + "' 2>&1";
    int status = std::system(command.c_str());
    ASSERT_EQ(status, 0) << "isql-fb failed:\n" << ReadFile(log);
}

}  // namespace TestSupport

namespace Vaultra {
namespace Testing {

// gtest uses this to print a ClientCallFault parameter in failure messages.
void PrintTo(ClientCallFault fault, std::ostream* out)
{
    switch (fault) {
    case ClientCallFault::NotDone:
        *out << "not done";
        return;
    case ClientCallFault::ReplyLost:
        *out << "done, its reply lost";
        return;
    case ClientCallFault::NotDoneRollbackLost:
        *out << "not done, the rollback after it lost";
        return;
    }
}

}  // namespace Testing
}  // namespace Vaultra
