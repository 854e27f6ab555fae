// A device's read position in the database: frame pointer, rotation count and
// session number, each read and written with a trace of its own.

#include <string>

#include "archiver/ArchiverImpl.h"
#include "database/FailureReason.h"
#include "database/ScopedTransaction.h"

namespace ArchiverService {

using Common::Tracing::Trace;
using Common::Tracing::TraceDebug;
using Vaultra::IDatabase;

namespace {

struct PositionField {
    const char* readText;
    const char* writeText;
    bool (IDatabase::*get)(int, int&);
    void (IDatabase::*set)(int, int);
    int ReadPosition::*member;
};

const PositionField kFields[] = {
    {"Чтение указателя фрейма устройства %d", "Запись указателя фрейма устройства %d", &IDatabase::GetFramePtr,
     &IDatabase::SetFramePtr, &ReadPosition::framePtr},
    {"Чтение количества ротаций устройства %d", "Запись количества ротаций устройства %d",
     &IDatabase::GetRotationCount, &IDatabase::SetRotationCount, &ReadPosition::rotationCount},
    {"Чтение номера сессии устройства %d", "Запись номера сессии устройства %d", &IDatabase::GetSessionID,
     &IDatabase::SetSessionID, &ReadPosition::sessionID},
};

}  // namespace

bool ArchiverImpl::ReadStoredPosition(IDatabase* database, int sn, ReadPosition& position)
{
    for (const PositionField& field : kFields) {
        Trace(this, TraceDebug, field.readText, sn);
        int value = 0;
        if (!(database->*field.get)(sn, value))
            return false;
        Trace(this, TraceDebug, "Значение: %d", value);
        position.*field.member = value;
    }
    return true;
}

void ArchiverImpl::WritePosition(IDatabase* database, int sn, const ReadPosition& position)
{
    for (const PositionField& field : kFields) {
        Trace(this, TraceDebug, field.writeText, sn);
        int value = position.*field.member;
        Trace(this, TraceDebug, "Значение: %d", value);
        (database->*field.set)(sn, value);
    }
}

bool ArchiverImpl::HoldsPosition(IDatabase* database, int sn, const ReadPosition& position)
{
    for (const PositionField& field : kFields) {
        int value = 0;
        if (!(database->*field.get)(sn, value) || value != position.*field.member)
            return false;
    }
    return true;
}

bool ArchiverImpl::ConfirmStored(IDatabase* database, int sn, const ReadPosition& position)
{
    // Rolled back when it ends: it only reads.
    Vaultra::ScopedTransaction transaction(database);
    return transaction.Started() && HoldsPosition(database, sn, position);
}

bool ArchiverImpl::WriteAndCheckPosition(IDatabase* database, int sn, const ReadPosition& position)
{
    // The position writes report nothing: a failure is told by the reason the
    // library keeps. Read back, a write whose reply was lost passes when the
    // database held that value already; a remote service may still carry it
    // out later, over the position of a run committed after this one.
    std::string failure;
    {
        Vaultra::FailureReason writes;
        WritePosition(database, sn, position);
        failure = writes.Text();
    }
    if (!failure.empty()) {
        Vaultra::FailureReason::Keep(failure);
        return false;
    }
    // Read back in the same transaction before it commits.
    return HoldsPosition(database, sn, position);
}

}  // namespace ArchiverService
