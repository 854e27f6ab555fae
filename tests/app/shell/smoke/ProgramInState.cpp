// The real program brought into one state, so that smoke.sh can end it there
// and bench/shell/signal-exit-bench.sh can time its end. One object, serial
// number 77 on port "SMOKE1", is added to the program's database once the
// main window is up; a simulated logger behind that port serves a journal
// that takes many seconds to read. The program prints "ready" once the state
// is reached:
//   idle            nothing more
//   auto            automatic reading, at its first frame
//   manual          a read by hand of every object, at its first frame
//   silent          automatic reading of a logger that answers 30 requests
//                   (150 ms each) and then falls silent, at its first
//                   unanswered request
//   manual-silent   the same, read by hand
//   probe           automatic reading of an object nobody answers (serial
//                   number 78), at the probe's first request
//   report          a table report over 300,000 GPS records of the object,
//                   while it computes
//   report-month    the same over a month of one-second GPS records (2.6
//                   million) of object 1 of the program's database, which
//                   the caller puts in place: a copy of the report
//                   benchmarks' month.fdb
//   report-soap     the same over a database on a web service that answers
//                   the connection check and then falls silent, once the
//                   report's first request waits for it
//   report-corba    the same over CORBA
//   report-held     the same over a few GPS records, its read waiting in the
//                   database for good: a write of the program's connection
//                   waits there for a row that another connection holds, and
//                   the read waits for that write
//   journal-month   the journal ("Данные объекта") of the object of
//                   report-month, while its month of GPS records is read
//   journal-held    the object's journal over a few GPS records, while they
//                   are read and the read waits in the database for good, as
//                   in report-held
//   map-picture     a map report over a few GPS records whose picture takes
//                   its reader many seconds (a PPM whose header holds 200 MB
//                   of comments, made in the working folder), as its update
//                   begins
// Options, after the state:
//   --stop            (automatic states) once ready, presses Stop and prints
//                     "idle" when automatic reading is idle again
//   --slow-teardown   the process's teardown after the program's end never
//                     ends, as on a machine too busy to let it run; once
//                     the window is gone, before that teardown, prints
//                     "database free" or "database held"
// With --check it only opens the program's database, as a second start would,
// and prints "records N of 1200" with the journal records stored of the
// object. Exit status: the program's, or for --check 0 when the database
// opened and listed its objects.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QObject>
#include <QTimer>
#include <QTreeView>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/core/SettingsKeys.h"
#include "app/reports/Report.h"
#include "app/reports/Scale.h"
#include "app/reports/SourceTypes.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ProgramRun.h"
#include "app/shell/connection/DatabaseConnection.h"
#include "app/views/ObjectDataView.h"
#include "app/views/ReportView.h"
#include "app/views/ViewFactory.h"
#include "app/views/journal/DBJournalView.h"
#include "archiver/IArchiver.h"
#include "common/InterfacePtr.h"
#include "common/Paths.h"
#include "database/DatabaseFactory.h"
#include "devices/Progress.h"
#include "tests/database/remote/RecordingPeer.h"
#include "tests/database/remote/corba/GiopPeer.h"
#include "tests/devices/sim/SimJournal.h"
#include "tests/support/BlockedThread.h"

namespace {

const int kSerial = 77;
const int kSilentSerial = 78;
const int kRecords = 1200;
const int kAnsweredRequests = 30;
const int kGpsRecords = 300000;
// The object of the report benchmarks' month of records.
const int kMonthSerial = 1;

struct Options {
    std::string state;
    bool stop = false;
    bool slowTeardown = false;
};
Options options;
std::atomic<bool> reached{false};

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void sayReady()
{
    reached = true;
    say("ready");
}

Common::InterfacePtr<Vaultra::IDatabase> programDatabase(bool createIfMissing)
{
    return createDatabase(0, "", 10000, "SYSDBA", Settings::DefaultPassword, createIfMissing);
}

// "ready" at the first frame of the first journal read.
class FirstFrame : public ProgressCallbackImpl {
public:
    void OnProgress(int, int) override
    {
        if (!said_.exchange(true) && (options.state == "auto" || options.state == "manual"))
            sayReady();
    }

private:
    std::atomic<bool> said_{false};
};

// "ready" once the logger has had `count` requests.
void sayReadyAt(Sim::Logger& logger, size_t count)
{
    logger.OnRequestLogged([count, said = false](size_t requests) mutable {
        if (!said && requests >= count) {
            said = true;
            sayReady();
        }
    });
}

int check()
{
    Common::InterfacePtr<Vaultra::IDatabase> database = programDatabase(false);
    std::vector<CommonData::Device> objects;
    if (!database || !database->GetDeviceList(objects)) {
        say("the database does not open");
        return 1;
    }
    std::vector<CommonData::IntTag> records;
    Vaultra::IDatabase::Collisions collisions;
    if (!database->GetIntTagList(kSerial, 1, records, nullptr, nullptr, false, collisions)) {
        say("the records cannot be read");
        return 1;
    }
    std::printf("records %d of %d\n", int(records.size()), kRecords);
    return 0;
}

bool addObject(Vaultra::IDatabase& database, int serial)
{
    CommonData::Device object;
    object.SN = serial;
    object.Name = "Smoke";
    object.COMPort = "SMOKE1";
    object.BaudRate = 9600;
    object.Group = "Smoke";
    return database.AddDevice(object);
}

bool addTrack(Vaultra::IDatabase& database, int records = kGpsRecords)
{
    std::vector<CommonData::GPSData> track(static_cast<size_t>(records));
    for (int i = 0; i < records; ++i) {
        const int second = i % 86400;
        track[size_t(i)].Time =
            CommonData::MakeDateTime(2022, 3, 1 + i / 86400, second / 3600, second / 60 % 60, second % 60);
        track[size_t(i)].Speed = i % 130;
        track[size_t(i)].Longitude = 37.6f + float(i % 1000) * 1e-5f;
        track[size_t(i)].Latitude = 55.7f;
    }
    return database.AddGPSDataList(kSerial, track);
}

// A table of the speed per hour of `serial`, computed while the program runs
// on, in a window of the main window's own, as the program's report windows
// are; `beforeAnalysis` runs once the view has its database and object, and
// false from it leaves the report alone.
bool remoteState()
{
    return options.state == "report-soap" || options.state == "report-corba";
}

void computeReport(MainWindow& window, Vaultra::IDatabase* database, int serial,
                   const std::function<bool()>& beforeAnalysis = {})
{
    VariableDescriptor speed;
    speed.Name = "Speed";
    speed.SourceType = VariableLibrary::SpeedSource;
    speed.CalcType = VariableLibrary::CalcIntegral;
    speed.ValType = VariableLibrary::ValTable;
    speed.Visible = true;
    Report report;
    report.Name = "Smoke";
    report.Type = TableReport;
    report.UseScale = true;
    report.ScaleIntervalType = VariableLibrary::ScaleHours;
    report.ScaleIntervalValue = 1;
    report.Variables = {speed};
    ReportView* view = createReportView(report, &window);
    view->setWindowFlag(Qt::Window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setDatabase(database);
    view->assignObjectId(serial);
    view->setUseRange(false);
    view->show();
    if (beforeAnalysis && !beforeAnalysis())
        return;
    // Timers run while the report computes.
    auto computing = std::make_shared<bool>(true);
    // A remote report is ready once its request waits for the service.
    QTimer::singleShot(200, view, [computing] {
        if (*computing && !remoteState())
            sayReady();
    });
    view->analyse();
    *computing = false;
}

// A map report of the object's track whose picture takes seconds to load,
// in a window of the main window's own.
void openMapReport(MainWindow& window, Vaultra::IDatabase* database)
{
    std::ofstream picture("slow.ppm", std::ios::binary);
    picture << "P6\n";
    const std::string line = "#" + std::string(98, 'x') + "\n";
    for (int i = 0; i < 2000000; ++i)
        picture << line;
    picture << "1000 500\n255\n" << std::string(1000 * 500 * 3, '\xff');
    picture.close();
    std::ofstream("slow.map") << "slow.ppm 55.8 37.5 55.6 37.7\n";
    Report report;
    report.Name = "Smoke";
    report.Type = MapReport;
    report.MapFile = QDir::current().absoluteFilePath(QStringLiteral("slow.map")).toStdString();
    ReportView* view = createReportView(report, &window);
    view->setWindowFlag(Qt::Window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setDatabase(database);
    view->assignObjectId(kSerial);
    view->setUseRange(false);
    view->show();
    view->analyse();
    // Before the update: where the picture is read on the application's
    // thread, the update returns only once it is there.
    sayReady();
    view->updateView();
}

// The object's row held by a transaction of another connection of this
// process, and a write of the program's connection waiting in the database
// for it, which the program's connection is busy with until the write is
// cancelled; then the hold ends too.
class HeldDatabase {
public:
    ~HeldDatabase()
    {
        if (holder_.joinable())
            holder_.join();
    }

    // False when the write did not come to wait.
    bool Hold(Vaultra::IDatabase* program)
    {
        holder_ = std::thread([this] {
            // Names the user as the program does not: an instance of its own.
            Common::InterfacePtr<Vaultra::IDatabase> other =
                createDatabase(0, "", 10000, "sysdba", Settings::DefaultPassword, false);
            const bool held = other && other->StartTransaction() && other->EditDevice(renamed("Held"));
            {
                std::lock_guard<std::mutex> lock(mutex_);
                held_ = held ? 1 : -1;
            }
            changed_.notify_all();
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return writeEnded_; });
            if (held)
                other->RollbackTransaction();
        });
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return held_ != 0; });
            if (held_ < 0)
                return false;
        }
        writer_ = std::make_unique<TestSupport::WatchedCall>([this, program] {
            program->EditDevice(renamed("Written"));
            std::lock_guard<std::mutex> lock(mutex_);
            writeEnded_ = true;
            changed_.notify_all();
        });
        return writer_->Settles() && !writer_->Returned();
    }

private:
    static CommonData::Device renamed(const char* name)
    {
        CommonData::Device object;
        object.SN = kSerial;
        object.Name = name;
        object.COMPort = "SMOKE1";
        object.BaudRate = 9600;
        object.Group = "Smoke";
        return object;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
    bool writeEnded_ = false;
    std::thread holder_;
    std::unique_ptr<TestSupport::WatchedCall> writer_;
};
HeldDatabase heldDatabase;

// The object's data ("Данные объекта") of `serial` in a window of the main
// window's own, as the report windows of the states above are, its GPS
// records then read; `beforeRead` runs once its kinds are listed, and false
// from it leaves the journal alone.
void openJournal(MainWindow& window, Vaultra::IDatabase* database, int serial,
                 const std::function<bool()>& beforeRead = {})
{
    ObjectDataView* data = createObjectDataView(&window);
    data->setWindowFlag(Qt::Window);
    data->setAttribute(Qt::WA_DeleteOnClose);
    data->setWindowTitle(QStringLiteral("Данные объекта - %1").arg(serial));
    data->resize(800, 500);
    data->setDatabase(database);
    data->setObjectId(serial);
    data->setUseRange(false);
    data->show();
    data->updateView();
    QTreeView* kinds = data->journal()->typeTree();
    const QModelIndexList gps = kinds->model()->match(kinds->model()->index(0, 0), Qt::DisplayRole,
                                                      QStringLiteral("Данные GPS"), 1, Qt::MatchRecursive);
    if (gps.isEmpty()) {
        say("the object's journal has no GPS records");
        return;
    }
    kinds->setCurrentIndex(gps.first());
    if (beforeRead && !beforeRead())
        return;
    // Timers run while the records are read.
    QTimer::singleShot(200, data, [] { sayReady(); });
    data->refresh();
}

QAction* action(MainWindow& window, const char* text)
{
    for (QAction* candidate : window.findChildren<QAction*>()) {
        if (candidate->text() == QString::fromUtf8(text))
            return candidate;
    }
    return nullptr;
}

// Stop, once ready: "idle" when automatic reading may start again.
void stopWhenReady(MainWindow& window)
{
    QAction* start = action(window, "Начать автоматическое чтение");
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, start, poll] {
        static bool stopped = false;
        if (!stopped && reached) {
            window.stopAutoRead();
            stopped = true;
        } else if (stopped && start->isEnabled()) {
            say("idle");
            poll->stop();
        }
    });
    poll->start(20);
}

// The silent service of the remote states, for the life of the process.
std::unique_ptr<TestSupport::RecordingPeer> webService;
std::unique_ptr<CorbaTest::GiopPeer> corbaService;

// "ready" once the service has a request it leaves unanswered: the report's
// first read, after the connection check and the list of objects.
void sayReadyWhenWaited()
{
    std::thread([] {
        const bool waited = webService ? webService->WaitForRequests(3)
                                       : corbaService->WaitForOperation([](const std::string& operation) {
                                             return operation.compare(0, 3, "Get") == 0 && operation != "GetDevice" &&
                                                    operation != "GetDeviceList";
                                         });
        if (waited)
            sayReady();
    }).detach();
}

Common::InterfacePtr<Vaultra::IDatabase> silentService()
{
    if (options.state == "report-soap") {
        webService = std::make_unique<TestSupport::RecordingPeer>();
        // The connection check and the report's list of objects; every later
        // request waits.
        webService->AnswerSoap(
            "<vw:GetDeviceResponse><vw:GetDeviceResult>false</vw:GetDeviceResult></vw:GetDeviceResponse>");
        webService->AnswerSoap(
            "<vw:GetDeviceListResponse><vw:GetDeviceListResult>true</vw:GetDeviceListResult>"
            "<vw:devList><vw:Device><vw:SN>" +
            std::to_string(kSerial) + "</vw:SN></vw:Device></vw:devList></vw:GetDeviceListResponse>");
        webService->Answer({TestSupport::CannedReply::Kind::Hang, ""});
        return Common::InterfacePtr<Vaultra::IDatabase>(
            Vaultra::DatabaseFactory::CreateSOAPInstance(webService->Url().c_str()));
    }
    corbaService = std::make_unique<CorbaTest::GiopPeer>();
    corbaService->AnswerLists(CorbaTest::GiopPeer::DeviceList(kSerial), false);
    corbaService->FallSilent(true);
    return Common::InterfacePtr<Vaultra::IDatabase>(
        Vaultra::DatabaseFactory::CreateCORBAInstance("127.0.0.1", corbaService->Port()));
}

// Whether the database file is still held, looked at once the window is gone:
// after the program closed its database and before the bounded teardown
// begins, so that the look comes however slowly the machine tears down.
void sayWhetherTheDatabaseIsHeld()
{
    const std::string path = Common::MakerFilePath(Common::GetCommonDataFolder(), "Verdan.fdb");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool held = fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0)
        ::close(fd);
    say(held ? "database held" : "database free");
}

// A teardown step that never ends.
void endlessTeardown()
{
    for (;;)
        ::pause();
}

void enterState(MainWindow& window)
{
    if (options.slowTeardown) {
        QObject::connect(&window, &QObject::destroyed, [] { sayWhetherTheDatabaseIsHeld(); });
        std::atexit(endlessTeardown);
    }
    if (remoteState()) {
        Common::InterfacePtr<Vaultra::IDatabase> remote = silentService();
        if (!remote) {
            say("the service was not reached");
            QTimer::singleShot(0, &window, [&window] { window.close(); });
            return;
        }
        sayReadyWhenWaited();
        QTimer::singleShot(0, &window, [&window, remote] { computeReport(window, remote, kSerial); });
        return;
    }
    Common::InterfacePtr<Vaultra::IDatabase> database = programDatabase(true);
    if (options.state == "report-month" || options.state == "journal-month") {
        CommonData::Device object;
        object.SN = kMonthSerial;
        if (!database || !database->GetDevice(object)) {
            say("the program's database is not a copy of month.fdb");
            QTimer::singleShot(0, &window, [&window] { window.close(); });
            return;
        }
        QTimer::singleShot(0, &window, [&window, database] {
            if (options.state == "journal-month")
                openJournal(window, database, kMonthSerial);
            else
                computeReport(window, database, kMonthSerial);
        });
        return;
    }
    CommonData::DeviceGroup group;
    group.Name = "Smoke";
    const int serial = options.state == "probe" ? kSilentSerial : kSerial;
    if (!database || !database->AddGroup(group) || !addObject(*database, serial) ||
        (options.state == "report" && !addTrack(*database)) ||
        ((options.state == "report-held" || options.state == "journal-held" || options.state == "map-picture") &&
         !addTrack(*database, 1000))) {
        say("the object could not be added");
        return;
    }
    const std::string& state = options.state;
    if (state == "idle") {
        sayReady();
    } else if (state == "report") {
        QTimer::singleShot(0, &window, [&window, database] { computeReport(window, database, kSerial); });
    } else if (state == "report-held" || state == "journal-held") {
        QTimer::singleShot(0, &window, [&window, database] {
            // A read, once it is asked for, waits behind the held write.
            const auto hold = [database] {
                if (heldDatabase.Hold(database))
                    return true;
                say("the write did not wait for the held row");
                return false;
            };
            if (options.state == "journal-held")
                openJournal(window, database, kSerial, hold);
            else
                computeReport(window, database, kSerial, hold);
        });
    } else if (state == "map-picture") {
        QTimer::singleShot(0, &window, [&window, database] { openMapReport(window, database); });
    } else if (state == "manual" || state == "manual-silent") {
        // The explorer lists the objects it found when it connected.
        window.databaseConnectDisconnect();
        window.databaseConnectDisconnect();
        QTimer::singleShot(0, &window, [&window] { window.readAllObjectsData(); });
    } else {
        window.startAutoRead();
        if (options.stop)
            stopWhenReady(window);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--check") == 0)
        return check();
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s idle|auto|manual|silent|manual-silent|probe|report|report-month|report-soap|"
                     "report-corba|report-held|journal-month|journal-held|map-picture [--stop] [--slow-teardown]\n",
                     argv[0]);
        return 2;
    }
    options.state = argv[1];
    for (int i = 2; i < argc; ++i) {
        options.stop = options.stop || std::strcmp(argv[i], "--stop") == 0;
        options.slowTeardown = options.slowTeardown || std::strcmp(argv[i], "--slow-teardown") == 0;
    }

    Sim::Logger logger;
    logger.LinkAs(Common::GetPortsFolder(), "SMOKE1");
    Sim::Device& device = logger.AddDevice(kSerial);
    device.SetInt(0, 3);
    device.SetBit(4, true);
    Sim::JournalRing ring(device, 64, 512);
    for (int i = 0; i < kRecords; ++i)
        ring.Append(Sim::TagRecord(Sim::TimeWord(2022, 3, 4, 5, 6, 7), 2, 1, uint32_t(i)));
    if (options.state == "silent" || options.state == "manual-silent") {
        logger.Inject(Sim::Fault::Delay, kAnsweredRequests, 150);
        logger.Inject(Sim::Fault::Silence, Sim::Logger::kForever);
        // The log counts the requests.
        sayReadyAt(logger, kAnsweredRequests + 1);
    } else {
        logger.KeepLog(options.state == "probe");
        // Four records a frame, a frame a request: the first read of the
        // logger takes its whole ring, 512 requests.
        logger.Inject(Sim::Fault::Delay, Sim::Logger::kForever, 50);
        if (options.state == "probe")
            sayReadyAt(logger, 1);
    }

    FirstFrame firstFrame;
    ArchiverService::IArchiver* archiver = ArchiverService::ArchiverFactory::CreateInstance();
    archiver->Connect(&firstFrame);
    const int status = runProgram(argc, argv, enterState);
    archiver->Disconnect(&firstFrame);
    return status;
}
