#pragma once
// The Firebird client API called directly, as a program without our database
// layer would: the baseline the interface is measured against. Embedded
// engine, the connection character set of the local back-end, and each
// statement's parameters and columns in one message buffer laid out as the
// engine lays out its messages.

#include <ibase.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/CommonData.h"

namespace RawClient {

// Throws the engine's first message when `status` holds an error.
void Check(const ISC_STATUS* status);

class Database {
public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    isc_db_handle* Handle() { return &handle_; }

private:
    isc_db_handle handle_ = 0;
};

// Read-write concurrency with wait, as the local back-end starts its own.
class Transaction {
public:
    explicit Transaction(Database& database);
    ~Transaction();  // rolls back what was not committed
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();
    isc_tr_handle* Handle() { return &handle_; }

private:
    isc_tr_handle handle_ = 0;
};

// Parameters and columns are numbered from 0 and keep the types the engine
// describes; values are converted to and from them here.
class Statement {
public:
    Statement(Database& database, Transaction& transaction, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Execute(Transaction& transaction);
    bool Fetch();

    template <class T>
    void Set(int index, T value)
    {
        const XSQLVAR& var = input_.Var(index);
        switch (var.sqltype & ~1) {
        case SQL_SHORT: Store(var, int16_t(value)); break;
        case SQL_LONG: Store(var, int32_t(value)); break;
        case SQL_INT64: Store(var, int64_t(value)); break;
        case SQL_FLOAT: Store(var, float(value)); break;
        case SQL_DOUBLE: Store(var, double(value)); break;
        default: throw std::runtime_error("parameter is not a number");
        }
    }
    void SetTime(int index, const CommonData::DateTime& time);

    // A NULL column reads as 0.
    template <class T>
    T Get(int index) const
    {
        const XSQLVAR& var = output_.Var(index);
        if (*var.sqlind < 0)
            return T(0);
        switch (var.sqltype & ~1) {
        case SQL_SHORT: return T(Load<int16_t>(var));
        case SQL_LONG: return T(Load<int32_t>(var));
        case SQL_INT64: return T(Load<int64_t>(var));
        case SQL_FLOAT: return T(Load<float>(var));
        case SQL_DOUBLE: return T(Load<double>(var));
        default: throw std::runtime_error("column is not a number");
        }
    }
    CommonData::DateTime Time(int index) const;

private:
    // An XSQLDA whose variables point into one buffer.
    class Message {
    public:
        void Describe(int count);
        XSQLDA* Area() { return reinterpret_cast<XSQLDA*>(area_.data()); }
        const XSQLVAR& Var(int index) const
        {
            return reinterpret_cast<const XSQLDA*>(area_.data())->sqlvar[index];
        }
        // Points every variable into the buffer, indicators set to not NULL.
        void Lay();

    private:
        std::vector<int64_t> area_;
        std::vector<int64_t> buffer_;
    };

    template <class T>
    static void Store(const XSQLVAR& var, T value)
    {
        std::memcpy(var.sqldata, &value, sizeof value);
    }
    template <class T>
    static T Load(const XSQLVAR& var)
    {
        T value;
        std::memcpy(&value, var.sqldata, sizeof value);
        return value;
    }

    isc_stmt_handle handle_ = 0;
    Message input_;
    Message output_;
};

}  // namespace RawClient
