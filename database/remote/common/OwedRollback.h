#pragma once
// The rollback a remote back-end owes its service. A rollback the service did
// not answer may not have reached it: the service's transaction may still be
// open, holding what it wrote, and every later call would run inside it (a
// read of the read position would find the uncommitted one stored). So it is
// sent again before any other call, and no other call goes out while it still
// goes unanswered. A rollback the service refused (a fault, an exception it
// raised) was answered: a service that refuses it holds no transaction of
// ours, as one just restarted does, and nothing more is owed to it.

#include "common/Tracing.h"
#include "database/remote/common/CallsInFlight.h"

namespace Vaultra {
namespace Remote {

// What came back for a rollback.
enum class RollbackReply {
    Done,
    Refused,  // the service answered it with a fault of its own
    None,     // no answer, or none that can be read: it may not have arrived
};

class OwedRollback {
public:
    explicit OwedRollback(Common::Tracing::TracingObjectImpl* tracer) : tracer_(tracer) {}

    // `rollback` sends it and says what came back.
    template <class Rollback>
    void Send(Rollback&& rollback)
    {
        owed_ = false;  // the rollback's own call goes out
        const RollbackReply reply = rollback();
        owed_ = reply == RollbackReply::None;
        if (owed_)
            Common::Tracing::Trace(tracer_, Common::Tracing::TraceError,
                                   "Невозможно откатить транзакцию: сервис не ответил");
        else if (reply == RollbackReply::Refused)
            Common::Tracing::Trace(tracer_, Common::Tracing::TraceWarning,
                                   "Сервис отклонил откат транзакции: открытой транзакции у сервиса нет");
    }

    // After a start or commit that failed: sends it, or, when a cancel ended
    // that call (CallsInFlight.h), only owes it, as its caller must not wait
    // for a service that may be the silent one. An owed one goes before the
    // next call.
    template <class Rollback>
    void SendUnlessCancelled(Rollback&& rollback)
    {
        if (!CallInFlight::Cancelled()) {
            Send(rollback);
            return;
        }
        owed_ = true;
        Common::Tracing::Trace(tracer_, Common::Tracing::TraceWarning,
                               "Запрос прерван: откат транзакции будет отправлен перед следующим запросом");
    }

    // Before any other call: false while the rollback goes unanswered.
    template <class Rollback>
    bool Settle(Rollback&& rollback)
    {
        if (!owed_)
            return true;
        Send(rollback);
        if (owed_)
            Common::Tracing::Trace(tracer_, Common::Tracing::TraceError,
                                   "Транзакция сервиса не завершена, запрос не отправлен");
        return !owed_;
    }

private:
    Common::Tracing::TracingObjectImpl* tracer_;
    bool owed_ = false;
};

}  // namespace Remote
}  // namespace Vaultra
