#pragma once
// What every back-end of IDatabase does around its operations: it opens the
// library's trace log, notifies its closing, inherits replication and the read
// signal, and runs each operation in one frame that traces its start, runs it
// and turns a failure into a trace and a failure result. A back-end then only
// says what each operation does.

#include <exception>
#include <stdexcept>
#include <utility>

#include "common/CloseNotify.h"
#include "common/Ref.h"
#include "database/ReaddataCallerImpl.h"
#include "database/ReplicatedDatabase.h"

namespace Vaultra {

class DatabaseBackend : public CloseNotify<IDatabase>,
                        public virtual ReplicatedDatabase,
                        public virtual Common::RefImpl,
                        public virtual readdata_caller_impl {
protected:
    // Opens Vaultra.log in the user data folder; `name` marks the records of
    // the library's objects from then on ("" for the local back-end).
    explicit DatabaseBackend(const char* name);

    // The frame of one operation: `startText` at the message level, then
    // `body`; when that fails, `failedText` at the error level with the
    // reason, and the result is `failed`. `args` fill both texts.
    template <class Result, class Body, class... Args>
    Result Traced(Result failed, const char* startText, const char* failedText, Body&& body, Args... args)
    {
        Common::Tracing::Trace(this, Common::Tracing::TraceMessage, startText, args...);
        return Guard(failed, std::forward<Body>(body), TraceFailure(failedText, args...));
    }

    // Runs `body`; when anything in it fails, `onFailure` gets the failure and
    // the result is `failed`.
    template <class Result, class Body, class Failure>
    Result Guard(Result failed, Body&& body, Failure&& onFailure)
    {
        try {
            return body();
        } catch (const std::exception& error) {
            onFailure(error);
        } catch (...) {
            onFailure(std::runtime_error("unknown failure"));
        }
        return failed;
    }

    // A failure handler for Guard: `format` with `args` at the error level,
    // then the failure's own message.
    template <class... Args>
    auto TraceFailure(const char* format, Args... args)
    {
        return [this, format, args...](const std::exception& error) {
            Common::Tracing::Trace(this, Common::Tracing::TraceError, format, args...);
            TraceReason(Common::Tracing::TraceError, error);
        };
    }

    void TraceReason(int level, const std::exception& error);
};

}  // namespace Vaultra
