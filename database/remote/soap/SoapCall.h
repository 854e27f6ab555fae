#pragma once
// The call pattern every operation of DatabaseSOAPImpl follows; included only
// by its own sources.

#include <string>

#include "database/FailureReason.h"
#include "database/remote/common/CallsInFlight.h"
#include "database/remote/common/SigpipeHeld.h"
#include "database/remote/soap/DatabaseSOAPImpl.h"
#include "database/remote/soap/SoapItemBudget.h"

namespace Vaultra {

namespace Soap {

// Frees what the runtime allocated for one call, whatever its outcome, and
// takes the reply's item budget off the context.
class CallScope {
public:
    explicit CallScope(struct soap* context) : context_(context) {}
    ~CallScope()
    {
        context_->user = nullptr;
        soap_destroy(context_);
        soap_end(context_);
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    struct soap* context_;
};

// A failure that the service itself sent: a SOAP Fault envelope, whatever
// the HTTP status around it. An HTTP error status without one may come from
// a gateway in front of the service (502, 503, 504) or a server that never
// passed the request on (a 404 or 500 page): the request may or may not have
// reached the service.
inline bool ServiceRefused(int code)
{
    return code == SOAP_FAULT || code == SOAP_CLI_FAULT || code == SOAP_SVR_FAULT;
}

// What the runtime tells of a failed call: "SOAP error 28: Connection
// refused (connect failed in tcp_connect())".
inline std::string FailureText(struct soap* context, int code)
{
    std::string text = "SOAP error " + std::to_string(code);
    const char* reason = soap_fault_string(context);
    const char* detail = soap_fault_detail(context);
    if (reason && *reason)
        text += std::string(": ") + reason;
    if (detail && *detail)
        text += std::string(" (") + detail + ")";
    return text;
}

}  // namespace Soap

template <class Request, class Response, class Build, class Use>
DatabaseSOAPImpl::Outcome DatabaseSOAPImpl::Call(
    int (ServiceSoapProxy::*operation)(const char*, const char*, Request*, Response&), const char* name,
    Build&& build, Use&& use)
{
    using namespace Common::Tracing;
    // A write to a connection that a cancel shut fails, and nothing more.
    Remote::SigpipeHeld pipeHeld;
    // A cancel reaches it also while it waits for another thread's
    // transaction.
    Remote::CallInFlight inFlight(Remote::ChangesTheService(name) ? Remote::CallKind::Write : Remote::CallKind::Read);
    Remote::InstanceLock::ForCall lock(mutex_, this);
    if (!lock)
        return Outcome::NoReply;
    struct soap* context = proxy_.soap;
    if (!context) {
        Trace(this, TraceError, "Ошибка создания объекта SOAP");
        return Outcome::NotSent;
    }
    // Never inside a transaction the service may still hold open.
    if (!owedRollback_.Settle([this] { return RollbackAnswered(); }))
        return Outcome::NotSent;
    Soap::CallScope scope(context);
    try {
        Request request;
        request.soap_default(context);
        build(context, request);
        // Cancelled before it could go out: nothing is sent.
        if (Remote::CallInFlight::Cancelled()) {
            Trace(this, TraceError, "Запрос к сервису прерван");
            return Outcome::NoReply;
        }
        Response response;
        const std::string action = namespaces_.Action(name);
        // Only the reply's items count: the request is built already.
        Soap::ItemBudget budget(context->maxoccurs);
        context->user = &budget;
        int code = (proxy_.*operation)(url_.c_str(), action.c_str(), &request, response);
        context->user = nullptr;
        if (soap_ssl_error_check(code))
            TraceTlsRefusal();
        if (budget.exceeded) {
            Trace(this, TraceError, "Ошибка SOAP, код: %d", SOAP_OCCURS);
            return Outcome::Failed;
        }
        if (code != SOAP_OK && Remote::CallInFlight::Cancelled())
            Trace(this, TraceError, "Запрос к сервису прерван");
        if (code != SOAP_OK)
            FailureReason::Keep(Soap::FailureText(context, code));
        if (!response.soap) {
            Trace(this, TraceError, "Ошибка пакета SOAP");
            return Outcome::NoReply;
        }
        if (code != SOAP_OK) {
            Trace(this, TraceError, "Ошибка SOAP, код: %d", code);
            return Soap::ServiceRefused(code) ? Outcome::Refused : Outcome::Failed;
        }
        use(response);
        return Outcome::Answered;
    } catch (...) {
        // Only allocation can throw here: the request was never complete.
        Trace(this, TraceError, "Ошибка создания объекта SOAP");
        return Outcome::NotSent;
    }
}

template <class Request, class Response, class Build>
bool DatabaseSOAPImpl::CallForResult(
    int (ServiceSoapProxy::*operation)(const char*, const char*, Request*, Response&), const char* name,
    bool Response::*result, const char* failedText, int sn, Build&& build)
{
    bool answer = false;
    if (Call(operation, name, build, [&](Response& response) { answer = response.*result; }) !=
        Outcome::Answered)
        return false;
    if (!answer)
        Common::Tracing::Trace(this, Common::Tracing::TraceError, failedText, sn);
    return answer;
}

}  // namespace Vaultra
