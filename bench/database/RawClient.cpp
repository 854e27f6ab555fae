#include "RawClient.h"

#include <ctime>

namespace RawClient {

namespace {

const unsigned short kDialect = SQL_DIALECT_V6;
const int kFirstGuess = 16;
const ISC_STATUS kNoMoreRows = 100;

void AddString(std::string& block, char item, const std::string& value)
{
    block += item;
    block += char(value.size());
    block += value;
}

// The engine's alignment of each type in a message.
size_t Alignment(short type)
{
    switch (type) {
    case SQL_TEXT:
    case SQL_BOOLEAN: return 1;
    case SQL_VARYING:
    case SQL_SHORT: return 2;
    case SQL_INT64:
    case SQL_DOUBLE: return 8;
    default: return 4;
    }
}

size_t Align(size_t offset, size_t alignment)
{
    return (offset + alignment - 1) / alignment * alignment;
}

}  // namespace

void Check(const ISC_STATUS* status)
{
    if (status[0] != 1 || status[1] == 0)
        return;
    char text[512] = {};
    const ISC_STATUS* vector = status;
    fb_interpret(text, sizeof text, &vector);
    throw std::runtime_error(text);
}

Database::Database(const std::string& path)
{
    std::string dpb(1, char(isc_dpb_version1));
    AddString(dpb, isc_dpb_user_name, "SYSDBA");
    AddString(dpb, isc_dpb_lc_ctype, "WIN1252");
    AddString(dpb, isc_dpb_config, "Providers=Engine12");
    ISC_STATUS_ARRAY status;
    isc_attach_database(status, 0, path.c_str(), &handle_, short(dpb.size()), dpb.data());
    Check(status);
}

Database::~Database()
{
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &handle_);
}

Transaction::Transaction(Database& database)
{
    static char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
    ISC_STATUS_ARRAY status;
    isc_start_transaction(status, &handle_, 1, database.Handle(), unsigned(sizeof tpb), tpb);
    Check(status);
}

Transaction::~Transaction()
{
    if (!handle_)
        return;
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &handle_);
}

void Transaction::Commit()
{
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &handle_);
    Check(status);
}

void Statement::Message::Describe(int count)
{
    area_.assign(XSQLDA_LENGTH(count) / sizeof(int64_t) + 1, 0);
    Area()->version = SQLDA_VERSION1;
    Area()->sqln = short(count);
}

void Statement::Message::Lay()
{
    XSQLDA* area = Area();
    std::vector<size_t> offsets(size_t(area->sqld) * 2);
    size_t length = 0;
    for (int i = 0; i < area->sqld; ++i) {
        const XSQLVAR& var = area->sqlvar[i];
        const short type = short(var.sqltype & ~1);
        length = Align(length, Alignment(type));
        offsets[size_t(i) * 2] = length;
        length += size_t(var.sqllen) + (type == SQL_VARYING ? sizeof(short) : 0);
        length = Align(length, sizeof(short));
        offsets[size_t(i) * 2 + 1] = length;
        length += sizeof(short);
    }
    buffer_.assign(length / sizeof(int64_t) + 1, 0);
    char* base = reinterpret_cast<char*>(buffer_.data());
    for (int i = 0; i < area->sqld; ++i) {
        area->sqlvar[i].sqldata = base + offsets[size_t(i) * 2];
        area->sqlvar[i].sqlind = reinterpret_cast<short*>(base + offsets[size_t(i) * 2 + 1]);
    }
}

Statement::Statement(Database& database, Transaction& transaction, const std::string& sql)
{
    ISC_STATUS_ARRAY status;
    isc_dsql_allocate_statement(status, database.Handle(), &handle_);
    Check(status);
    output_.Describe(kFirstGuess);
    isc_dsql_prepare(status, transaction.Handle(), &handle_, 0, sql.c_str(), kDialect, output_.Area());
    Check(status);
    if (output_.Area()->sqld > output_.Area()->sqln) {
        output_.Describe(output_.Area()->sqld);
        isc_dsql_describe(status, &handle_, SQLDA_VERSION1, output_.Area());
        Check(status);
    }
    output_.Lay();
    input_.Describe(kFirstGuess);
    isc_dsql_describe_bind(status, &handle_, SQLDA_VERSION1, input_.Area());
    Check(status);
    if (input_.Area()->sqld > input_.Area()->sqln) {
        input_.Describe(input_.Area()->sqld);
        isc_dsql_describe_bind(status, &handle_, SQLDA_VERSION1, input_.Area());
        Check(status);
    }
    input_.Lay();
}

Statement::~Statement()
{
    ISC_STATUS_ARRAY status;
    isc_dsql_free_statement(status, &handle_, DSQL_drop);
}

void Statement::Execute(Transaction& transaction)
{
    ISC_STATUS_ARRAY status;
    isc_dsql_execute(status, transaction.Handle(), &handle_, SQLDA_VERSION1,
                     input_.Area()->sqld ? input_.Area() : nullptr);
    Check(status);
}

bool Statement::Fetch()
{
    ISC_STATUS_ARRAY status;
    if (isc_dsql_fetch(status, &handle_, SQLDA_VERSION1, output_.Area()) == kNoMoreRows)
        return false;
    Check(status);
    return true;
}

void Statement::SetTime(int index, const CommonData::DateTime& time)
{
    std::tm fields = {};
    fields.tm_year = time.year - 1900;
    fields.tm_mon = time.month - 1;
    fields.tm_mday = time.day;
    fields.tm_hour = time.hour;
    fields.tm_min = time.minute;
    fields.tm_sec = time.second;
    ISC_TIMESTAMP timestamp;
    isc_encode_timestamp(&fields, &timestamp);
    Store(input_.Var(index), timestamp);
}

CommonData::DateTime Statement::Time(int index) const
{
    CommonData::DateTime time;
    const XSQLVAR& var = output_.Var(index);
    if (*var.sqlind < 0)
        return time;
    const ISC_TIMESTAMP timestamp = Load<ISC_TIMESTAMP>(var);
    std::tm fields = {};
    isc_decode_timestamp(&timestamp, &fields);
    time.year = uint16_t(fields.tm_year + 1900);
    time.month = uint8_t(fields.tm_mon + 1);
    time.day = uint8_t(fields.tm_mday);
    time.hour = uint8_t(fields.tm_hour);
    time.minute = uint8_t(fields.tm_min);
    time.second = uint8_t(fields.tm_sec);
    return time;
}

}  // namespace RawClient
