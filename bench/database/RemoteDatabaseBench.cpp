// 200,000 GPS records of one object written in one AddGPSDataList and read
// back with one GetGPSDataList, through the web service, through the CORBA
// service and through the local back-end, each over a database of its own on
// the same Firebird server: records per second each way, the remote ones over
// the local one, and the reader's peak memory.
//
// Every write and every read runs in a child process of its own that
// connects, does the one call and exits: the reader's peak memory is the
// child's ru_maxrss as wait4 reports it, and the child's VmHWM just before
// the call says how much of it the connection and the libraries had already
// taken. The times are wall-clock seconds of the call alone (for the write,
// StartTransaction, AddGPSDataList and CommitTransaction). One run each.
//
// The servers are started by bench/database/remote-bench.sh, which runs this
// program with their addresses in the environment, as the tests get them:
// NORVATH_TEST_FB_SERVER, NORVATH_TEST_FB_PASSWORD, NORVATH_TEST_SOAP_URL,
// NORVATH_TEST_CORBA_NAMING_PORT.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/CommonData.h"
#include "database/DatabaseFactory.h"
#include "tests/support/TempFolder.h"

namespace {

using Vaultra::DatabaseFactory;
using Vaultra::IDatabase;

const int kRecords = 200000;
const int kDevice = 1;
const char* const kGroup = "Bench";
// Where the trace log goes, in the working folder, when a call failed.
const char* const kKeptLog = "remote-bench-Vaultra.log";

const char* Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Record i of the object: one second apart from 2024-01-01 00:00:00 on, and
// values that change from record to record within what every back-end
// carries unchanged.
CommonData::GPSData RecordAt(int i)
{
    CommonData::GPSData record;
    const int day = i / 86400;
    record.Time.year = 2024;
    record.Time.month = 1;
    record.Time.day = uint8_t(1 + day);
    record.Time.hour = uint8_t(i / 3600 % 24);
    record.Time.minute = uint8_t(i / 60 % 60);
    record.Time.second = uint8_t(i % 60);
    record.Speed = i % 150;
    record.Direction = int8_t(i % 120);
    record.Longitude = 37.0f + float(i % 1000) * 0.001f;
    record.Latitude = 55.0f + float(i % 997) * 0.001f;
    return record;
}

bool SameRecord(const CommonData::GPSData& read, const CommonData::GPSData& written)
{
    return read.Time == written.Time && read.Speed == written.Speed && read.Direction == written.Direction &&
           std::fabs(read.Longitude - written.Longitude) < 1e-4f && std::fabs(read.Latitude - written.Latitude) < 1e-4f;
}

// Peak resident size of this process so far, kB (VmHWM of /proc/self/status).
long PeakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

double SecondsOf(const std::function<bool()>& call, bool& ok)
{
    const auto begin = std::chrono::steady_clock::now();
    ok = call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// What a child reports through its pipe.
struct ChildReport {
    bool ok = false;
    double seconds = 0;
    long peakBeforeKb = -1;
    char error[200] = "";
};

struct Measurement {
    ChildReport report;
    long maxRssKb = -1;
};

void Fail(ChildReport& report, const std::string& text)
{
    report.ok = false;
    std::snprintf(report.error, sizeof report.error, "%s", text.c_str());
}

// The device the records belong to, through the back-end under test; the
// servers put it into a group of their own.
bool EnsureDevice(IDatabase& db, bool local)
{
    CommonData::Device device;
    device.SN = kDevice;
    if (db.GetDevice(device))
        return true;
    device.Name = "GPS";
    if (local) {
        CommonData::DeviceGroup group;
        group.Name = kGroup;
        db.AddGroup(group);
        device.Group = kGroup;
    }
    return db.AddDevice(device);
}

ChildReport Write(IDatabase& db, bool local)
{
    ChildReport report;
    if (!EnsureDevice(db, local)) {
        Fail(report, "the device could not be added");
        return report;
    }
    std::vector<CommonData::GPSData> records;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i)
        records.push_back(RecordAt(i));
    report.peakBeforeKb = PeakResidentKb();
    bool stored = false;
    report.seconds = SecondsOf(
        [&] {
            db.StartTransaction();
            const bool added = db.AddGPSDataList(kDevice, records);
            db.CommitTransaction();
            return added;
        },
        stored);
    if (stored)
        report.ok = true;
    else
        Fail(report, "AddGPSDataList failed");
    return report;
}

ChildReport Read(IDatabase& db)
{
    ChildReport report;
    std::vector<CommonData::GPSData> records;
    CommonData::CollisionIntervals collisions;
    report.peakBeforeKb = PeakResidentKb();
    bool read = false;
    report.seconds =
        SecondsOf([&] { return db.GetGPSDataList(kDevice, records, nullptr, nullptr, false, collisions); }, read);
    if (!read) {
        Fail(report, "GetGPSDataList failed");
        return report;
    }
    if (records.size() != size_t(kRecords)) {
        Fail(report, std::to_string(records.size()) + " records read");
        return report;
    }
    for (int i = 0; i < kRecords; ++i)
        if (!SameRecord(records[i], RecordAt(i))) {
            Fail(report, "record " + std::to_string(i) + " differs from the one written");
            return report;
        }
    report.ok = true;
    return report;
}

// Runs `work` in a child process and collects its report and peak memory.
Measurement InChild(const std::function<ChildReport()>& work)
{
    Measurement measurement;
    int channel[2];
    if (pipe(channel) != 0) {
        Fail(measurement.report, std::strerror(errno));
        return measurement;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const ChildReport report = work();
        ssize_t written = write(channel[1], &report, sizeof report);
        _exit(written == ssize_t(sizeof report) ? 0 : 1);
    }
    close(channel[1]);
    if (child < 0) {
        close(channel[0]);
        Fail(measurement.report, std::strerror(errno));
        return measurement;
    }
    if (read(channel[0], &measurement.report, sizeof measurement.report) != ssize_t(sizeof measurement.report))
        Fail(measurement.report, "the child ended without a report");
    close(channel[0]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) == child)
        measurement.maxRssKb = usage.ru_maxrss;
    return measurement;
}

struct Backend {
    const char* name;
    bool local;
    std::function<IDatabase*()> connect;
};

struct Result {
    Measurement write;
    Measurement read;
};

Measurement Run(const Backend& backend, const std::function<ChildReport(IDatabase&)>& call)
{
    return InChild([&] {
        IDatabase* db = backend.connect();
        if (!db) {
            ChildReport report;
            Fail(report, "no connection");
            return report;
        }
        return call(*db);
    });
}

double Rate(const Measurement& measurement)
{
    return measurement.report.ok && measurement.report.seconds > 0 ? kRecords / measurement.report.seconds : 0;
}

double Megabytes(long kb) { return kb < 0 ? -1 : kb / 1024.0; }

void PrintFailure(const Backend& backend, const char* operation, const Measurement& measurement)
{
    if (!measurement.report.ok)
        std::printf("%s %s: %s (see %s)\n", backend.name, operation, measurement.report.error, kKeptLog);
}

}  // namespace

int main()
{
    const std::string server = Env("NORVATH_TEST_FB_SERVER");
    const std::string password = Env("NORVATH_TEST_FB_PASSWORD");
    const std::string url = Env("NORVATH_TEST_SOAP_URL");
    const unsigned namingPort = unsigned(std::atoi(Env("NORVATH_TEST_CORBA_NAMING_PORT")));
    if (server.empty() || url.empty() || namingPort == 0) {
        std::fprintf(stderr, "Run through bench/database/remote-bench.sh, which starts the servers.\n");
        return 2;
    }

    TestSupport::TempFolder folder;
    TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", folder.Path().c_str());
    const std::string localDatabase = folder.File("local.fdb");

    std::vector<Backend> backends = {
        {"local", true,
         [&] {
             return DatabaseFactory::CreateLocalInstance(server.c_str(), localDatabase.c_str(), "SYSDBA",
                                                         password.c_str(), true);
         }},
        {"SOAP", false, [&] { return DatabaseFactory::CreateSOAPInstance(url.c_str()); }},
        {"CORBA", false, [&] { return DatabaseFactory::CreateCORBAInstance("127.0.0.1", namingPort); }},
    };

    bool allOk = true;
    std::vector<Result> results;
    for (const Backend& backend : backends) {
        Result result;
        result.write = Run(backend, [&backend](IDatabase& db) { return Write(db, backend.local); });
        result.read = Run(backend, Read);
        PrintFailure(backend, "write", result.write);
        PrintFailure(backend, "read", result.read);
        allOk = allOk && result.write.report.ok && result.read.report.ok;
        results.push_back(result);
    }

    if (!allOk) {
        std::error_code error;
        std::filesystem::copy_file(folder.Path() + "/Norvath/Vaultra.log", kKeptLog,
                                   std::filesystem::copy_options::overwrite_existing, error);
    }

    const Result& local = results.front();
    std::printf("\n%d GPS records of one object, one call each way, on the Firebird server %s\n\n", kRecords,
                server.c_str());
    std::printf("%-6s %9s %9s %12s %12s %7s %7s %11s %11s %11s\n", "", "write s", "read s", "write rec/s", "read rec/s",
                "write/", "read/", "read peak", "before read", "write peak");
    std::printf("%-6s %9s %9s %12s %12s %7s %7s %11s %11s %11s\n", "", "", "", "", "", "local", "local", "MB", "MB",
                "MB");
    for (size_t i = 0; i < backends.size(); ++i) {
        const Result& result = results[i];
        const double writeRatio = Rate(local.write) > 0 ? Rate(result.write) / Rate(local.write) : 0;
        const double readRatio = Rate(local.read) > 0 ? Rate(result.read) / Rate(local.read) : 0;
        std::printf("%-6s %9.2f %9.2f %12.0f %12.0f %7.3f %7.3f %11.1f %11.1f %11.1f\n", backends[i].name,
                    result.write.report.seconds, result.read.report.seconds, Rate(result.write), Rate(result.read),
                    writeRatio, readRatio, Megabytes(result.read.maxRssKb), Megabytes(result.read.report.peakBeforeKb),
                    Megabytes(result.write.maxRssKb));
    }
    std::printf("\nwrite/local, read/local: records per second over the local back-end's (1.0 = as fast)\n"
                "read peak: ru_maxrss (wait4) of the child that connected, read and checked the records;\n"
                "before read: that child's VmHWM once connected, just before GetGPSDataList;\n"
                "write peak: the same of the child that built the records and wrote them\n"
                "(the %d records themselves take %.1f MB in the vector)\n",
                kRecords, kRecords * sizeof(CommonData::GPSData) / (1024.0 * 1024.0));
    return allOk ? 0 : 1;
}
