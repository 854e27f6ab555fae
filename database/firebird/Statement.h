#pragma once
// A statement on one transaction: prepared once, its parameters bound by
// position and executed as often as needed; result columns read by position.
// Parameters and columns are numbered from 1. Every failure throws Error.

#include <ibase.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vaultra {
namespace Fb {

class Transaction;

class Statement {
public:
    explicit Statement(std::shared_ptr<Transaction> transaction);
    ~Statement();  // frees the statement; a failure there is dropped
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Replaces any earlier statement text; parameters start unset.
    void Prepare(const std::string& sql);
    // Runs the prepared statement with the parameters last set (all must be
    // set); a select opens its rows for Fetch.
    void Execute();
    // Runs `sql` at once, without parameters or rows (DDL and the like).
    void ExecuteImmediate(const std::string& sql);
    // The next row of an executed select; false when the rows are exhausted.
    bool Fetch();
    // Rows inserted, updated or deleted by the last execution.
    long AffectedRows();

    int ParameterCount() const { return int(parameters_.size()); }
    int ColumnCount() const { return columnCount_; }

    // The parameter takes the value in the given type; Firebird converts it to
    // the type of its column. Values persist across executions.
    void SetInteger(int position, int32_t value);
    void SetSmallint(int position, int16_t value);
    void SetBigint(int position, int64_t value);
    void SetFloat(int position, float value);
    void SetDouble(int position, double value);
    // Stored as the integer 1 or 0.
    void SetBoolean(int position, bool value);
    // Bytes in the connection character set.
    void SetString(int position, const std::string& value);
    void SetTimestamp(int position, const ISC_TIMESTAMP& value);
    void SetNull(int position);

    // Each returns false, leaving `value` alone, when the column is NULL;
    // numbers convert between the numeric types (reals truncate to integers).
    bool GetInteger(int position, int32_t& value) const;
    bool GetBigint(int position, int64_t& value) const;
    bool GetFloat(int position, float& value) const;
    bool GetDouble(int position, double& value) const;
    bool GetString(int position, std::string& value) const;
    bool GetTimestamp(int position, ISC_TIMESTAMP& value) const;

private:
    struct Parameter {
        union {
            int16_t smallint;
            int32_t integer;
            int64_t bigint;
            float real;
            double doubleReal;
            ISC_TIMESTAMP timestamp;
        } value;
        std::string text;
        short indicator = 0;
        short textSubtype = 0;
        bool set = false;
    };
    struct SqldaDeleter {
        void operator()(XSQLDA* area) const;
    };
    using Sqlda = std::unique_ptr<XSQLDA, SqldaDeleter>;

    static Sqlda MakeSqlda(int size);
    void Allocate();
    void CloseCursor();
    void DescribeColumns();
    void DescribeParameters();
    void ReadStatementType();
    Parameter& ParameterAt(int position);
    void Bind(int position, short type, short length, void* data);
    const XSQLVAR* ColumnValue(int position) const;
    int64_t ColumnAsBigint(const XSQLVAR& var) const;
    double ColumnAsDouble(const XSQLVAR& var) const;

    std::shared_ptr<Transaction> transaction_;
    isc_stmt_handle handle_ = 0;
    Sqlda input_;
    Sqlda output_;
    std::vector<Parameter> parameters_;
    std::vector<int64_t> row_;  // the current row's values and indicators
    int columnCount_ = 0;
    int type_ = 0;
    bool prepared_ = false;
    bool cursorOpen_ = false;
    bool exhausted_ = false;
};

}  // namespace Fb
}  // namespace Vaultra
