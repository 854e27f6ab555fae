// A database web service for the tests: the server side generated from the
// same service description as the client, over a database of the project's
// local back-end (on the Firebird test server). It serves one request at a
// time, so a caller's transaction spans its calls from start to commit, or
// each connection on a thread of its own, as a real web service does
// (DatabaseThread.h). Its transaction steps fail on request, as
// TransactionFaults says, with a SOAP Fault.
//
// Usage: soap_test_server <database file> <port file> [port]
// Environment: NORVATH_TEST_FB_SERVER, NORVATH_TEST_FB_PASSWORD (the server
// and its SYSDBA password), NORVATH_SOAP_SERVICE_HOST as the client reads it,
// NORVATH_TEST_STRICT_ROLLBACKS (TransactionFaults.h),
// NORVATH_TEST_CONCURRENT_SERVICE (DatabaseThread.h), NORVATH_TEST_WRITE_DELAY_MS
// (WriteDelay.h).
// Listens on 127.0.0.1 on the port given, or else on one the system picks,
// and writes it to the port file once it listens.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "common/InterfacePtr.h"
#include "database/DatabaseFactory.h"
#include "database/remote/soap/ServiceNamespace.h"
#include "database/remote/soap/SoapRecords.h"
#include "soapServiceSoapService.h"
#include "tests/servers/common/DatabaseThread.h"
#include "tests/servers/common/StopSignals.h"
#include "tests/servers/common/TransactionFaults.h"
#include "tests/servers/common/WriteDelay.h"

using namespace Vaultra;

namespace {

// The messages carry no group; the local back-end stores every device in one.
const char* const kServiceGroup = "Web";

// Returns an empty string for an unset variable instead of null, so the result can go straight
// into calls that take a C string, such as the server name and password passed to the database
// factory in main.
const char* Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

enTableType StoredTable(vw__enTableType type)
{
    // Only tDBVersion is mapped by name; every other wire value is cast by its number, so the two
    // enumerations must keep the same numbering for all other entries.
    return type == vw__enTableType::tDBVersion ? tabDBVersion : static_cast<enTableType>(type);
}

// A time filter's two limits; Begin and End hand out a pointer only when the request asks for
// filtering, so the database receives null for "no limit".
struct Bounds {
    CommonData::DateTime begin;
    CommonData::DateTime end;
    const CommonData::DateTime* Begin(bool use) const { return use ? &begin : nullptr; }
    const CommonData::DateTime* End(bool use) const { return use ? &end : nullptr; }
};

template <class Request>
Bounds BoundsOf(const Request& request)
{
    // Limits the message leaves out stay default-constructed, so a request with useFilter set but
    // no beginDt filters from a default DateTime rather than from no limit.
    Bounds bounds;
    if (request.beginDt)
        Soap::FromWire(*request.beginDt, bounds.begin);
    if (request.endDt)
        Soap::FromWire(*request.endDt, bounds.end);
    return bounds;
}

template <class Record, class WireRecord>
std::vector<Record> Records(const std::vector<WireRecord*>* wire)
{
    // A null list gives an empty vector.
    std::vector<Record> records;
    if (wire)
        for (const WireRecord* item : *wire) {
            Record record;
            // A null entry still adds a default-constructed record, so the result keeps the wire
            // list's count and order.
            if (item)
                Soap::FromWire(*item, record);
            records.push_back(record);
        }
    return records;
}

template <class WireRecord, class Record>
void ToWireList(struct soap* context, const std::vector<Record>& records, std::vector<WireRecord*>& wire)
{
    // Appends in the records' order and never clears `wire`; each wire record is made with the
    // request's own soap context.
    for (const Record& record : records)
        wire.push_back(Soap::ToWire(context, record));
}

// What every connection's service shares: the database, the faults asked
// for, and the thread that does the database work.
struct ServiceState {
    // Reads the strict-rollback and concurrency settings once, at construction; main builds one
    // ServiceState and every TestService, whether the main one or one per connection, refers to
    // it, so all of them see the same faults and the same database thread.
    explicit ServiceState(IDatabase* db)
        : database(db), faults(TestServices::StrictRollbacksAsked()), thread(TestServices::ConcurrentServiceAsked())
    {
    }
    // Not owned: main's InterfacePtr keeps the database alive.
    IDatabase* database;
    TestServices::TransactionFaults faults;
    TestServices::DatabaseThread thread;
};

class TestService : public ServiceSoapService {
public:
    // Holds references into `state`, so `state` must outlive the service; `namespaces` is handed
    // to gSOAP as a table, so it must outlive it too.
    TestService(ServiceState& state, const Soap::NamespaceTable& namespaces)
        : database_(state.database), faults_(state.faults), thread_(state.thread)
    {
        soap_set_namespaces(soap, namespaces.Entries());
        // With SOAP_C_UTFSTRING, gSOAP keeps char strings as UTF-8 instead of converting them to
        // Latin-1.
        soap_set_mode(soap, SOAP_C_UTFSTRING);
    }

    // Concurrent connections get a new TestService built in main instead of a copy of this one.
    ServiceSoapService* copy() override { return nullptr; }

    int GetDevice(_vw__GetDevice* request, _vw__GetDeviceResponse& response) override
    {
        return Db([&] {
            // Only the serial number comes from the message; the database fills the rest.
            CommonData::Device device;
            device.SN = request->SN;
            response.GetDeviceResult = database_->GetDevice(device);
            // On a failed lookup, dev is left unset and the reply carries only the false result.
            if (response.GetDeviceResult)
                response.dev = Soap::ToWire(soap, device);
            return SOAP_OK;
        });
    }
    int AddDevice(_vw__AddDevice* request, _vw__AddDeviceResponse& response) override
    {
        return Db([&] {
            CommonData::Device device;
            // Set before the wire fields are copied in, because the message carries no group; main
            // makes sure this group exists before serving.
            device.Group = kServiceGroup;
            if (request->dev)
                Soap::FromWire(*request->dev, device);
            // The fault bookkeeping hears of the serial number before the write, whatever the
            // write's outcome.
            faults_.Added(device.SN);
            // With no device in the message the && stops early: the result is false and the
            // database is not touched.
            response.AddDeviceResult = request->dev && database_->AddDevice(device);
            return SOAP_OK;
        });
    }
    int EditDevice(_vw__EditDevice* request, _vw__EditDeviceResponse& response) override
    {
        return Db([&] {
            CommonData::Device device;
            if (request->dev) {
                device.SN = request->dev->SN;
                // The stored device is read first so that fields the message lacks keep their
                // stored values; its result is ignored, and for an unknown serial number the
                // device holds only that number when EditDevice sees it.
                database_->GetDevice(device);  // keeps what the message does not carry
                Soap::FromWire(*request->dev, device);
            }
            faults_.Edited(device.SN);
            response.EditDeviceResult = request->dev && database_->EditDevice(device);
            return SOAP_OK;
        });
    }
    int RemoveDevice(_vw__RemoveDevice* request, _vw__RemoveDeviceResponse& response) override
    {
        return Db([&] {
            faults_.Named(request->SN);
            response.RemoveDeviceResult = database_->RemoveDevice(request->SN);
            return SOAP_OK;
        });
    }
    int GetDeviceList(_vw__GetDeviceList*, _vw__GetDeviceListResponse& response) override
    {
        return Db([&] {
            std::vector<CommonData::Device> devices;
            response.GetDeviceListResult = database_->GetDeviceList(devices);
            // The array is created even when the read fails, so the reply always has a devList,
            // possibly empty.
            response.devList = soap_new_vw__ArrayOfDevice(soap);
            ToWireList(soap, devices, response.devList->Device);
            return SOAP_OK;
        });
    }

// The variadic arguments are inserted right after the serial number, each with its own trailing
// comma: for DieselData the call becomes GetDieselDataList(SN, Num, records, begin, end, false,
// collisions), and for GPSData, with nothing passed, it becomes GetGPSDataList(SN, records, begin,
// end, false, collisions).
#define SERVE_READER(Kind, Record, list, ...)                                                                  \
    int Get##Kind##List(_vw__Get##Kind##List* request, _vw__Get##Kind##ListResponse& response) override        \
    {                                                                                                          \
        return Db([&] {                                                                                        \
            faults_.Named(request->SN);                                                                        \
            std::vector<CommonData::Record> records;                                                           \
            IDatabase::Collisions collisions;                                                                  \
            const Bounds bounds = BoundsOf(*request);                                                          \
            response.Get##Kind##ListResult =                                                                   \
                database_->Get##Kind##List(request->SN, __VA_ARGS__ records, bounds.Begin(request->useFilter), \
                                           bounds.End(request->useFilter), false, collisions);                 \
            response.list = soap_new_vw__ArrayOf##Record(soap);                                                \
            ToWireList(soap, records, response.list->Record);                                                  \
            return SOAP_OK;                                                                                    \
        });                                                                                                    \
    }
    // Each line defines one Get...List handler; only DieselData narrows Num to unsigned short,
    // while the tag kinds pass it as the message gives it.
    SERVE_READER(GPSData, GPSData, gpsList, )
    SERVE_READER(SysData, SysData, sysList, )
    SERVE_READER(DieselData, DieselData, disList, static_cast<unsigned short>(request->Num),)
    SERVE_READER(BitTag, BitTag, tagList, request->Num,)
    SERVE_READER(ByteTag, ByteTag, tagList, request->Num,)
    SERVE_READER(IntTag, IntTag, tagList, request->Num,)
    SERVE_READER(FloatTag, FloatTag, tagList, request->Num,)
#undef SERVE_READER

#define SERVE_WRITER(Kind, list)                                                                               \
    int Add##Kind##List(_vw__Add##Kind##List* request, _vw__Add##Kind##ListResponse& response) override        \
    {                                                                                                          \
        TestServices::DelayWrite();                                                                            \
        return Db([&] {                                                                                        \
            faults_.Named(request->SN, true);                                                                  \
            auto records = Records<CommonData::Kind>(request->list ? &request->list->Kind : nullptr);          \
            const int sn = request->SN;                                                                        \
            if (faults_.LandsLate(sn, true, [this, sn, records] { database_->Add##Kind##List(sn, records); })) \
                return LoseRequest();                                                                          \
            response.Add##Kind##ListResult = database_->Add##Kind##List(sn, records);                          \
            return SOAP_OK;                                                                                    \
        });                                                                                                    \
    }
    SERVE_WRITER(GPSData, gpsList)
    SERVE_WRITER(SysData, sysList)
    SERVE_WRITER(DieselData, disList)
    SERVE_WRITER(BitTag, tagList)
    SERVE_WRITER(ByteTag, tagList)
    SERVE_WRITER(IntTag, tagList)
    SERVE_WRITER(FloatTag, tagList)
#undef SERVE_WRITER

#define SERVE_VALUE(Name, FailSN)                                                                                 \
    int Get##Name(_vw__Get##Name* request, _vw__Get##Name##Response& response) override                           \
    {                                                                                                             \
        return Db([&] {                                                                                           \
            faults_.Named(request->SN);                                                                           \
            int value = 0;                                                                                        \
            if (faults_.FailRead(request->SN, TestServices::FailSN) || !database_->Get##Name(request->SN, value)) \
                return soap_receiver_fault(soap, "The value cannot be read", nullptr);                            \
            response.value = value;                                                                               \
            response.Get##Name##Result = true;                                                                    \
            return SOAP_OK;                                                                                       \
        });                                                                                                       \
    }                                                                                                             \
    int Set##Name(_vw__Set##Name* request, _vw__Set##Name##Response& response) override                           \
    {                                                                                                             \
        return Db([&] {                                                                                           \
            faults_.Named(request->SN, true);                                                                     \
            const int sn = request->SN;                                                                           \
            const int value = request->value;                                                                     \
            if (faults_.LandsLate(sn, false, [this, sn, value] { database_->Set##Name(sn, value); }))             \
                return LoseRequest();                                                                             \
            database_->Set##Name(sn, value);                                                                      \
            response.Set##Name##Result = true;                                                                    \
            return SOAP_OK;                                                                                       \
        });                                                                                                       \
    }
    SERVE_VALUE(FramePtr, FailFramePtrReadSN)
    SERVE_VALUE(RotationCount, FailRotationReadSN)
    SERVE_VALUE(SessionID, FailSessionReadSN)
#undef SERVE_VALUE

    int GetRowCount(_vw__GetRowCount* request, _vw__GetRowCountResponse& response) override
    {
        // param is cut to 16 bits: 70000 arrives as 70000 − 65536 = 4464.
        return Db([&] {
            response.value = database_->GetRowCount(StoredTable(request->type), request->SN,
                                                    static_cast<unsigned short>(request->param));
            // Always reported as a success; the count itself is the only result of the database
            // call.
            response.GetRowCountResult = true;
            return SOAP_OK;
        });
    }
    int GetDieselNumbers(_vw__GetDieselNumbers* request, _vw__GetDieselNumbersResponse& response) override
    {
        return Db([&] {
            // The fault is checked before any database access, so a refused read changes nothing
            // and the client gets a receiver (server-side) SOAP Fault.
            if (faults_.FailRead(request->SN, TestServices::FailDieselNumbersSN))
                return soap_receiver_fault(soap, "The engines cannot be listed", nullptr);
            std::list<unsigned char> numbers;
            database_->GetDieselNumbers(request->SN, numbers);
            // The array is created even when the device has no engines, so the reply always
            // carries a list.
            response.disNumbers = soap_new_vw__ArrayOfShort(soap);
            // Each engine number is widened from unsigned char to the wire's short: engine 3 is
            // sent as 3.
            for (unsigned char number : numbers)
                response.disNumbers->short_.push_back(number);
            response.GetDieselNumbersResult = true;
            return SOAP_OK;
        });
    }
    int ClearTable(_vw__ClearTable* request, _vw__ClearTableResponse& response) override
    {
        return Db([&] {
            // Not const because ClearTable is handed the addresses of its members directly, which
            // is what Begin and End would give.
            Bounds bounds = BoundsOf(*request);
            // wParam and lParam are cut to 16 bits like param in GetRowCount.
            response.ClearTableResult = database_->ClearTable(
                StoredTable(request->type), request->SN, static_cast<unsigned short>(request->wParam),
                static_cast<unsigned short>(request->lParam), request->useFilter ? &bounds.begin : nullptr,
                request->useFilter ? &bounds.end : nullptr);
            return SOAP_OK;
        });
    }
    int TableDataExist(_vw__TableDataExist* request, _vw__TableDataExistResponse& response) override
    {
        return Db([&] {
            response.TableDataExistResult = database_->TableDataExist(StoredTable(request->type), request->SN,
                                                                      static_cast<unsigned short>(request->wParam),
                                                                      static_cast<unsigned short>(request->lParam));
            return SOAP_OK;
        });
    }
    int GetDataTimeRange(_vw__GetDataTimeRange* request, _vw__GetDataTimeRangeResponse& response) override
    {
        return Db([&] {
            // Both limits are sent back even when the call fails, holding whatever the database
            // left in them, or their default values.
            CommonData::DateTime begin, end;
            response.GetDataTimeRangeResult =
                database_->GetDataTimeRange(request->SN, StoredTable(request->type), &begin, &end);
            response.dtBegin = Soap::ToWire(soap, begin);
            response.dtEnd = Soap::ToWire(soap, end);
            return SOAP_OK;
        });
    }
    int ReplicateDevice(_vw__ReplicateDevice*, _vw__ReplicateDeviceResponse& response) override
    {
        return Db([&] {
            // Replication always fails here without touching the database, yet it still runs
            // through Db like every other operation.
            response.ReplicateDeviceResult = false;
            return SOAP_OK;
        });
    }
    int Replicate(_vw__Replicate*, _vw__ReplicateResponse& response) override
    {
        return Db([&] {
            response.ReplicateResult = false;
            return SOAP_OK;
        });
    }
    int StartTransaction(_vw__StartTransaction*, _vw__StartTransactionResponse&) override
    {
        return Db([&] {
            // The order matters: Refuse answers before the database starts anything, while
            // LoseReply starts the transaction and then reports failure, so the database is inside
            // a transaction the client believes never began.
            const TestServices::Fault fault = faults_.OnStart();
            if (fault == TestServices::Fault::Refuse)
                return soap_receiver_fault(soap, "The transaction cannot start", nullptr);
            database_->StartTransaction();
            if (fault == TestServices::Fault::LoseReply)
                return soap_receiver_fault(soap, "The reply was lost", nullptr);
            return SOAP_OK;
        });
    }
    int CommitTransaction(_vw__CommitTransaction*, _vw__CommitTransactionResponse&) override
    {
        return Db([&] {
            // Refuse and LoseRequest return before the database is touched, leaving the
            // transaction open; the other faults first end it one way or the other.
            const TestServices::Fault fault = faults_.OnCommit();
            if (fault == TestServices::Fault::Refuse)
                return soap_receiver_fault(soap, "The transaction cannot commit", nullptr);
            if (fault == TestServices::Fault::LoseRequest)
                return LoseRequest();
            if (fault == TestServices::Fault::End)
                std::_Exit(EXIT_FAILURE);
            // RollBackInstead still answers as a successful commit, so the client believes its
            // work was kept.
            if (fault == TestServices::Fault::RollBackInstead)
                database_->RollbackTransaction();
            else
                database_->CommitTransaction();
            // Told of the end after either outcome, but not on the paths that returned above.
            faults_.Ended();
            // LoseReply acts after the commit, so the work is stored while the client sees a
            // Fault.
            if (fault == TestServices::Fault::LoseReply)
                return soap_receiver_fault(soap, "The reply was lost", nullptr);
            return SOAP_OK;
        });
    }
    int RollbackTransaction(_vw__RollbackTransaction*, _vw__RollbackTransactionResponse&) override
    {
        return Db([&] {
            // LoseRequest is checked before Refuse, so a lost request wins even when no
            // transaction is open.
            const TestServices::Fault fault = faults_.OnRollback();
            if (fault == TestServices::Fault::LoseRequest)
                return LoseRequest();
            if (fault == TestServices::Fault::Refuse)
                return soap_receiver_fault(soap, "No transaction is open", nullptr);
            database_->RollbackTransaction();
            // Called only after the rollback, so anything it writes to the database falls outside
            // the transaction just rolled back.
            faults_.LandLateWrites();
            return SOAP_OK;
        });
    }
    int GetCurrentGPSData(_vw__GetCurrentGPSData* request, _vw__GetCurrentGPSDataResponse& response) override
    {
        return Db([&] {
            CommonData::GPSData record;
            response.GetCurrentGPSDataResult = database_->GetCurrentGPSData(request->SN, record);
            // The record is sent even when the read fails, holding the values of a
            // default-constructed GPSData.
            response.gpsData = Soap::ToWire(soap, record);
            return SOAP_OK;
        });
    }

private:
    template <class Work>
    int Db(Work&& work)
    {
        // Every handler's database work goes through the shared DatabaseThread; the work captures
        // the request and response by reference and its int result becomes the handler's return
        // value.
        return thread_.Run(std::forward<Work>(work));
    }

    // As a request lost on its way: nothing is done, and the connection
    // closes without an answer.
    int LoseRequest()
    {
        ::shutdown(soap->socket, SHUT_RDWR);
        // SOAP_STOP ends gSOAP's serve loop without writing a response; the shutdown has already
        // closed both directions of the socket, so the client sees the connection drop.
        return SOAP_STOP;
    }

    // These three point into the shared ServiceState, or to what it points to, and are the same
    // for every TestService.
    IDatabase* database_;
    TestServices::TransactionFaults& faults_;
    TestServices::DatabaseThread& thread_;
};

int ListeningPort(int socket)
{
    // With port 0 the system chose the port at bind time, and getsockname is the way to learn it.
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    // Converted from network to host byte order; a failure above gives -1, which main then writes
    // into the port file.
    return ntohs(address.sin_port);
}

}  // namespace

int main(int argc, char** argv)
{
    // Two or three arguments after the program name; a wrong count exits with 2, any later failure
    // with 1.
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <database file> <port file> [port]\n", argv[0]);
        return 2;
    }
    // atoi gives 0 for text that is not a number, which makes the system choose the port.
    const int port = argc == 4 ? std::atoi(argv[3]) : 0;
    Common::InterfacePtr<IDatabase> database(DatabaseFactory::CreateLocalInstance(
        Env("NORVATH_TEST_FB_SERVER"), argv[1], "SYSDBA", Env("NORVATH_TEST_FB_PASSWORD"), true));
    if (!database.Get()) {
        std::fprintf(stderr, "soap_test_server: cannot open the database %s\n", argv[1]);
        return 1;
    }
    // Adds the group only when no group of that name exists, so restarting on the same database
    // adds nothing.
    std::vector<CommonData::DeviceGroup> groups;
    database->GetGroupList(groups);
    if (std::none_of(groups.begin(), groups.end(), [](auto& group) { return group.Name == kServiceGroup; })) {
        CommonData::DeviceGroup group;
        group.Name = kServiceGroup;
        database->AddGroup(group);
    }
    // After the database: the Firebird client library has taken the signals by now.
    TestServers::CatchStopSignals();
    // A client that hangs up during its reply (a cancelled call) ends that
    // reply, not the service, as with a real web server.
    std::signal(SIGPIPE, SIG_IGN);
    // Lives until main returns, since every service, including those on connection threads, uses
    // it.
    Soap::NamespaceTable namespaces(Soap::ServiceNamespace());
    // On main's stack, shared by reference with every connection thread.
    ServiceState state(database.Get());
    TestService service(state, namespaces);
    // SO_REUSEADDR lets a fixed port that a previous server just closed be bound again while its
    // old connections are still in TIME_WAIT.
    service.soap->bind_flags = SO_REUSEADDR;
    // Up to 16 connections may queue while one is being served.
    if (!soap_valid_socket(soap_bind(service.soap, "127.0.0.1", port, 16))) {
        soap_print_fault(service.soap, stderr);
        return 1;
    }
    {
        // Written under another name and renamed once the stream is closed, so a test waiting for
        // the port file never reads half a number; on one file system the rename replaces the file
        // in one step.
        std::ofstream portFile(std::string(argv[2]) + ".part");
        portFile << ListeningPort(service.soap->master) << "\n";
    }
    // The inner braces above closed, and so flushed, the stream before this rename.
    std::rename((std::string(argv[2]) + ".part").c_str(), argv[2]);
    // A stop signal shuts the listening socket, which ends the wait for the
    // next request; the request being served is answered first.
    static std::atomic<bool> stopping{false};
    // The flag is static, so the detached thread can use it without capturing it; the listening
    // socket is captured by value.
    std::thread([master = service.soap->master] {
        TestServers::WaitForStopSignal();
        // Set before the shutdown, so when soap_accept fails because of that shutdown, the loop
        // already sees the flag and exits with 0.
        stopping = true;
        ::shutdown(master, SHUT_RDWR);
    }).detach();
    // Read once; the choice holds for the whole run.
    const bool concurrent = TestServices::ConcurrentServiceAsked();
    for (;;) {
        // Failures other than a stop, such as an interrupted accept, just lead to the next accept.
        if (!soap_valid_socket(soap_accept(service.soap))) {
            if (stopping)
                return 0;
            continue;
        }
        if (concurrent) {
            // Each connection on a thread of its own, with a context of its own.
            const SOAP_SOCKET socket = service.soap->socket;
            // The accepted socket now belongs to the new thread; marking it invalid keeps the
            // listening context from using or closing it.
            service.soap->socket = SOAP_INVALID_SOCKET;
            // The thread holds `state` and `namespaces` by reference and the socket by value.
            std::thread([&state, &namespaces, socket] {
                TestService connection(state, namespaces);
                connection.soap->socket = socket;
                // Handles requests on this connection until it closes or a handler stops it, then
                // the context's deserialized objects and temporary data are freed.
                connection.serve();
                soap_destroy(connection.soap);
                soap_end(connection.soap);
            }).detach();
            continue;
        }
        // One connection is served to its end before the next is accepted, so a caller's calls
        // from StartTransaction to CommitTransaction meet no other client.
        service.serve();
        // Freeing after every connection keeps the long-lived context's memory from growing across
        // connections.
        soap_destroy(service.soap);
        soap_end(service.soap);
    }
}
