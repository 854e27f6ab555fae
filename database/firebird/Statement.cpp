#include "database/firebird/Statement.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "database/firebird/Attachment.h"
#include "database/firebird/Error.h"
#include "database/firebird/Transaction.h"

namespace Vaultra {
namespace Fb {

namespace {

const unsigned short kDialect = SQL_DIALECT_V6;
const int kInitialVariables = 16;
const int kNoMoreRows = 100;

short BaseType(const XSQLVAR& var)
{
    return short(var.sqltype & ~1);
}

// The engine's alignment of a value of each type in a message.
size_t MessageAlignment(short type)
{
    switch (type) {
    case SQL_TEXT:
    case SQL_BOOLEAN: return 1;
    case SQL_VARYING:
    case SQL_SHORT: return 2;
    case SQL_INT64:
    case SQL_DOUBLE: return 8;
    default: return 4;  // int, float, dates and times, blob and array ids
    }
}

size_t AlignTo(size_t offset, size_t alignment)
{
    return (offset + alignment - 1) / alignment * alignment;
}

// The failures of reading a column, kept out of line so that the checks made
// for every value of every row stay small enough to inline.
[[noreturn]] void ThrowNoColumn(int position)
{
    throw Error("no column " + std::to_string(position));
}

[[noreturn]] void ThrowNoCurrentRow()
{
    throw Error("no current row");
}

[[noreturn]] void ThrowNotA(const XSQLVAR& var, const char* kind)
{
    throw Error("column " + std::string(var.sqlname, size_t(var.sqlname_length)) + " is not " + kind);
}

template <class T>
T ReadAs(const char* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// The value of an info item: a 2-byte length, then that many bytes.
long InfoInteger(const char* item, int& length)
{
    length = isc_vax_integer(item, 2);
    return isc_vax_integer(item + 2, short(length));
}

}  // namespace

void Statement::SqldaDeleter::operator()(XSQLDA* area) const
{
    std::free(area);
}

Statement::Sqlda Statement::MakeSqlda(int size)
{
    if (size < 1)
        size = 1;
    auto* area = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(size)));
    if (!area)
        throw std::bad_alloc();
    area->version = SQLDA_VERSION1;
    area->sqln = short(size);
    return Sqlda(area);
}

Statement::Statement(std::shared_ptr<Transaction> transaction) : transaction_(std::move(transaction)) {}

Statement::~Statement()
{
    if (!handle_)
        return;
    ISC_STATUS_ARRAY status;
    isc_dsql_free_statement(status, &handle_, DSQL_drop);
}

void Statement::Allocate()
{
    if (handle_)
        return;
    if (!transaction_ || !transaction_->Database().IsAttached())
        throw Error("database not attached");
    Attachment& database = transaction_->Database();
    database.Call("allocate", [&] {
        ISC_STATUS_ARRAY status;
        isc_dsql_allocate_statement(status, database.Handle(), &handle_);
        Check(status);
    });
}

void Statement::CloseCursor()
{
    if (!cursorOpen_)
        return;
    cursorOpen_ = false;
    transaction_->Database().Call("free", [&] {
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &handle_, DSQL_close);
        Check(status);
    });
}

void Statement::Prepare(const std::string& sql)
{
    Allocate();
    CloseCursor();
    prepared_ = false;
    parameters_.clear();
    columnCount_ = 0;

    output_ = MakeSqlda(kInitialVariables);
    transaction_->Database().Call("prepare", [&] {
        ISC_STATUS_ARRAY status;
        isc_dsql_prepare(status, transaction_->Handle(), &handle_, 0, sql.c_str(), kDialect, output_.get());
        Check(status);
    });
    DescribeColumns();
    DescribeParameters();
    ReadStatementType();
    prepared_ = true;
}

void Statement::DescribeColumns()
{
    if (output_->sqld > output_->sqln) {
        output_ = MakeSqlda(output_->sqld);
        transaction_->Database().Call("describe", [&] {
            ISC_STATUS_ARRAY status;
            isc_dsql_describe(status, &handle_, SQLDA_VERSION1, output_.get());
            Check(status);
        });
    }
    // One buffer laid out as the engine lays out a row (each value aligned for
    // its type, its indicator after it) lets a fetch hand the row over whole
    // instead of copying it value by value. It is sized once, so the pointers
    // Firebird writes through stay valid for every fetch.
    columnCount_ = output_->sqld;
    const size_t count = size_t(columnCount_);
    std::vector<size_t> values(count), indicators(count);
    size_t length = 0;
    for (int i = 0; i < columnCount_; ++i) {
        const XSQLVAR& var = output_->sqlvar[i];
        values[size_t(i)] = length = AlignTo(length, MessageAlignment(BaseType(var)));
        length += size_t(var.sqllen) + (BaseType(var) == SQL_VARYING ? sizeof(short) : 0);
        indicators[size_t(i)] = length = AlignTo(length, sizeof(short));
        length += sizeof(short);
    }
    row_.assign(length / sizeof(int64_t) + 1, 0);
    char* base = reinterpret_cast<char*>(row_.data());
    for (int i = 0; i < columnCount_; ++i) {
        output_->sqlvar[i].sqldata = base + values[size_t(i)];
        output_->sqlvar[i].sqlind = reinterpret_cast<short*>(base + indicators[size_t(i)]);
    }
}

void Statement::DescribeParameters()
{
    Attachment& database = transaction_->Database();
    const auto describe = [&] {
        ISC_STATUS_ARRAY status;
        isc_dsql_describe_bind(status, &handle_, SQLDA_VERSION1, input_.get());
        Check(status);
    };
    input_ = MakeSqlda(kInitialVariables);
    database.Call("describe", describe);
    if (input_->sqld > input_->sqln) {
        input_ = MakeSqlda(input_->sqld);
        database.Call("describe", describe);
    }
    parameters_.resize(input_->sqld);
    for (int i = 0; i < input_->sqld; ++i) {
        const XSQLVAR& var = input_->sqlvar[i];
        const bool text = BaseType(var) == SQL_TEXT || BaseType(var) == SQL_VARYING;
        parameters_[i].textSubtype = text ? var.sqlsubtype : 0;
    }
}

void Statement::ReadStatementType()
{
    const char request[] = {isc_info_sql_stmt_type};
    char reply[16] = {};
    transaction_->Database().Call("info", [&] {
        ISC_STATUS_ARRAY status;
        isc_dsql_sql_info(status, &handle_, sizeof request, request, sizeof reply, reply);
        Check(status);
    });
    type_ = 0;
    if (reply[0] == isc_info_sql_stmt_type) {
        int length = 0;
        type_ = int(InfoInteger(reply + 1, length));
    }
}

void Statement::Execute()
{
    if (!prepared_)
        throw Error("statement not prepared");
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (!parameters_[i].set)
            throw Error("parameter " + std::to_string(i + 1) + " not set");
    CloseCursor();
    exhausted_ = false;
    transaction_->Database().Call("execute", [&] {
        ISC_STATUS_ARRAY status;
        isc_dsql_execute(status, transaction_->Handle(), &handle_, SQLDA_VERSION1,
                         parameters_.empty() ? nullptr : input_.get());
        Check(status);
    });
    cursorOpen_ = type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd;
}

void Statement::ExecuteImmediate(const std::string& sql)
{
    if (!transaction_ || !transaction_->Database().IsAttached())
        throw Error("database not attached");
    Attachment& database = transaction_->Database();
    database.Call("execute", [&] {
        ISC_STATUS_ARRAY status;
        isc_dsql_execute_immediate(status, database.Handle(), transaction_->Handle(), 0, sql.c_str(), kDialect,
                                   nullptr);
        Check(status);
    });
}

bool Statement::Fetch()
{
    if (!cursorOpen_)
        throw Error("no rows to fetch: the statement is not an executed select");
    if (exhausted_)
        return false;
    transaction_->Database().Call("fetch", [&] {
        ISC_STATUS_ARRAY status;
        if (isc_dsql_fetch(status, &handle_, SQLDA_VERSION1, output_.get()) == kNoMoreRows)
            exhausted_ = true;
        else
            Check(status);
    });
    return !exhausted_;
}

long Statement::AffectedRows()
{
    if (!prepared_)
        throw Error("statement not prepared");
    const char request[] = {isc_info_sql_records};
    char reply[64] = {};
    transaction_->Database().Call("info", [&] {
        ISC_STATUS_ARRAY status;
        isc_dsql_sql_info(status, &handle_, sizeof request, request, sizeof reply, reply);
        Check(status);
    });
    if (reply[0] != isc_info_sql_records)
        return 0;
    long count = 0;
    const char* item = reply + 3;
    const char* end = reply + sizeof reply;
    while (item < end && *item != isc_info_end) {
        const char code = *item;
        int length = 0;
        long value = InfoInteger(item + 1, length);
        if (code == isc_info_req_insert_count || code == isc_info_req_update_count ||
            code == isc_info_req_delete_count)
            count += value;
        item += 3 + length;
    }
    return count;
}

Statement::Parameter& Statement::ParameterAt(int position)
{
    if (position < 1 || position > int(parameters_.size()))
        throw Error("no parameter " + std::to_string(position));
    return parameters_[size_t(position - 1)];
}

void Statement::Bind(int position, short type, short length, void* data)
{
    Parameter& parameter = ParameterAt(position);
    XSQLVAR& var = input_->sqlvar[position - 1];
    // The nullable flag makes Firebird look at the indicator.
    var.sqltype = short(type | 1);
    var.sqllen = length;
    var.sqlscale = 0;
    // Text keeps the character set Firebird described for its parameter (none
    // for a parameter that is not text); numbers have no subtype.
    var.sqlsubtype = type == SQL_TEXT ? parameter.textSubtype : 0;
    var.sqldata = static_cast<char*>(data);
    parameter.indicator = 0;
    var.sqlind = &parameter.indicator;
    parameter.set = true;
}

void Statement::SetInteger(int position, int32_t value)
{
    Parameter& parameter = ParameterAt(position);
    parameter.value.integer = value;
    Bind(position, SQL_LONG, sizeof(int32_t), &parameter.value.integer);
}

void Statement::SetSmallint(int position, int16_t value)
{
    Parameter& parameter = ParameterAt(position);
    parameter.value.smallint = value;
    Bind(position, SQL_SHORT, sizeof(int16_t), &parameter.value.smallint);
}

void Statement::SetBigint(int position, int64_t value)
{
    Parameter& parameter = ParameterAt(position);
    parameter.value.bigint = value;
    Bind(position, SQL_INT64, sizeof(int64_t), &parameter.value.bigint);
}

void Statement::SetFloat(int position, float value)
{
    Parameter& parameter = ParameterAt(position);
    parameter.value.real = value;
    Bind(position, SQL_FLOAT, sizeof(float), &parameter.value.real);
}

void Statement::SetDouble(int position, double value)
{
    Parameter& parameter = ParameterAt(position);
    parameter.value.doubleReal = value;
    Bind(position, SQL_DOUBLE, sizeof(double), &parameter.value.doubleReal);
}

void Statement::SetBoolean(int position, bool value)
{
    SetInteger(position, value ? 1 : 0);
}

void Statement::SetString(int position, const std::string& value)
{
    if (value.size() > 32765)
        throw Error("string parameter too long");
    Parameter& parameter = ParameterAt(position);
    parameter.text = value;
    Bind(position, SQL_TEXT, short(parameter.text.size()), &parameter.text[0]);
}

void Statement::SetTimestamp(int position, const ISC_TIMESTAMP& value)
{
    Parameter& parameter = ParameterAt(position);
    parameter.value.timestamp = value;
    Bind(position, SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP), &parameter.value.timestamp);
}

void Statement::SetNull(int position)
{
    Parameter& parameter = ParameterAt(position);
    parameter.value.integer = 0;
    Bind(position, SQL_LONG, sizeof(int32_t), &parameter.value.integer);
    parameter.indicator = -1;
}

const XSQLVAR* Statement::ColumnValue(int position) const
{
    if (position < 1 || position > columnCount_)
        ThrowNoColumn(position);
    if (!cursorOpen_ || exhausted_)
        ThrowNoCurrentRow();
    const XSQLVAR& var = output_->sqlvar[position - 1];
    if ((var.sqltype & 1) && *var.sqlind < 0)
        return nullptr;
    return &var;
}

int64_t Statement::ColumnAsBigint(const XSQLVAR& var) const
{
    int64_t value = 0;
    switch (BaseType(var)) {
    case SQL_SHORT: value = ReadAs<int16_t>(var.sqldata); break;
    case SQL_LONG: value = ReadAs<int32_t>(var.sqldata); break;
    case SQL_INT64: value = ReadAs<int64_t>(var.sqldata); break;
    case SQL_BOOLEAN: value = ReadAs<unsigned char>(var.sqldata) ? 1 : 0; break;
    case SQL_FLOAT: return int64_t(ReadAs<float>(var.sqldata));
    case SQL_DOUBLE: return int64_t(ReadAs<double>(var.sqldata));
    default: ThrowNotA(var, "a number");
    }
    for (int scale = var.sqlscale; scale < 0; ++scale)
        value /= 10;
    return value;
}

double Statement::ColumnAsDouble(const XSQLVAR& var) const
{
    switch (BaseType(var)) {
    case SQL_FLOAT: return ReadAs<float>(var.sqldata);
    case SQL_DOUBLE: return ReadAs<double>(var.sqldata);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        int64_t raw = BaseType(var) == SQL_SHORT ? ReadAs<int16_t>(var.sqldata)
                      : BaseType(var) == SQL_LONG ? ReadAs<int32_t>(var.sqldata)
                                                  : ReadAs<int64_t>(var.sqldata);
        return double(raw) * std::pow(10.0, var.sqlscale);
    }
    default: return double(ColumnAsBigint(var));
    }
}

bool Statement::GetInteger(int position, int32_t& value) const
{
    const XSQLVAR* var = ColumnValue(position);
    if (!var)
        return false;
    value = int32_t(ColumnAsBigint(*var));
    return true;
}

bool Statement::GetBigint(int position, int64_t& value) const
{
    const XSQLVAR* var = ColumnValue(position);
    if (!var)
        return false;
    value = ColumnAsBigint(*var);
    return true;
}

bool Statement::GetFloat(int position, float& value) const
{
    const XSQLVAR* var = ColumnValue(position);
    if (!var)
        return false;
    value = float(ColumnAsDouble(*var));
    return true;
}

bool Statement::GetDouble(int position, double& value) const
{
    const XSQLVAR* var = ColumnValue(position);
    if (!var)
        return false;
    value = ColumnAsDouble(*var);
    return true;
}

bool Statement::GetString(int position, std::string& value) const
{
    const XSQLVAR* var = ColumnValue(position);
    if (!var)
        return false;
    switch (BaseType(*var)) {
    case SQL_TEXT:
        value.assign(var->sqldata, size_t(var->sqllen));
        return true;
    case SQL_VARYING: {
        short length = ReadAs<short>(var->sqldata);
        value.assign(var->sqldata + sizeof(short), size_t(length));
        return true;
    }
    default:
        ThrowNotA(*var, "text");
    }
}

bool Statement::GetTimestamp(int position, ISC_TIMESTAMP& value) const
{
    const XSQLVAR* var = ColumnValue(position);
    if (!var)
        return false;
    switch (BaseType(*var)) {
    case SQL_TIMESTAMP:
        value = ReadAs<ISC_TIMESTAMP>(var->sqldata);
        return true;
    case SQL_TYPE_DATE:
        value.timestamp_date = ReadAs<ISC_DATE>(var->sqldata);
        value.timestamp_time = 0;
        return true;
    default:
        ThrowNotA(*var, "a timestamp");
    }
}

}  // namespace Fb
}  // namespace Vaultra
