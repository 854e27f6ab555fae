/*
 * Runs the reading tests in a temporary home and builds what they share. RunTests points the
 * settings and data variables at that home, makes the data folders and starts QApplication before
 * gtest, so every later call that finds a folder or opens the program's database resolves under
 * that home. ProgramDatabase fills the local database with one group and objects made by Object.
 * Loggers adds simulated loggers whose journals record each number appended, and reads the
 * logger's exchange log back as visits and request counts. FrameGate holds the first reading
 * thread that reports progress, and WasLetGo and StoredRecords check what a read left behind.
 */
#include "tests/app/shell/reading/ReadingFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <thread>

#include "app/shell/LetGoThreads.h"
#include "app/shell/connection/DatabaseConnection.h"
#include "app/shell/settings/ConnectionSettings.h"
#include "common/Cp1251.h"
#include "common/Paths.h"
#include "devices/StreamFactory.h"
#include "tests/support/TempFolder.h"

namespace ReadingTests {

namespace {

// A function-local static, so the folder is made on the first call and each Home() call gets the
// same path for the whole run.
TestSupport::TempFolder& home()
{
    static TestSupport::TempFolder folder;
    return folder;
}

const char* const kGroup = "Group";
const uint32_t kRecordTime = Sim::TimeWord(2022, 3, 4, 5, 6, 7);

}  // namespace

std::string Home()
{
    return home().Path();
}

int RunTests(int argc, char** argv)
{
    // These objects live until RUN_ALL_TESTS returns, so the variables hold for every test.
    TestSupport::ScopedEnv config("XDG_CONFIG_HOME", (Home() + "/config").c_str());
    TestSupport::ScopedEnv common("NORVATH_COMMON_DATA", (Home() + "/common").c_str());
    TestSupport::ScopedEnv data("XDG_DATA_HOME", (Home() + "/data").c_str());
    // Test discovery runs the program without the test's environment.
    TestSupport::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    // Parents come before children because mkdir makes one level only; its result is ignored.
    for (const char* folder : {"/common", "/common/Norvath", "/data", "/data/Norvath"})
        mkdir((Home() + folder).c_str(), 0700);
    QApplication application(argc, argv);
    // The tests wait for every reader they stop; a busy machine must not turn
    // one into a reader let go. The tests of letting go set less.
    setThreadEndLimit(std::chrono::minutes(1));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

DatabaseSettings ProgramSettings()
{
    DatabaseSettings settings;
    loadDatabaseSettings(settings);
    return settings;
}

CommonData::Device Object(int sn)
{
    CommonData::Device object;
    object.SN = sn;
    // Names are stored in Cp1251, so serial 801 becomes the Cp1251 bytes of "Объект 801".
    object.Name = Common::Utf8ToCp1251("Объект ") + std::to_string(sn);
    object.COMPort = kPort;
    object.BaudRate = kBaudRate;
    object.Group = kGroup;
    return object;
}

Common::InterfacePtr<Vaultra::IDatabase> ProgramDatabase(const Ints& serials, const std::map<int, std::string>& names)
{
    Common::InterfacePtr<Vaultra::IDatabase> database = createDatabase(0, "", 10000, "SYSDBA", "plumbgate");
    EXPECT_NE(database.Get(), nullptr);
    // EXPECT_NE does not stop the test, so a null database is returned here rather than used
    // below.
    if (!database)
        return database;
    // Every object belongs to a group.
    std::vector<CommonData::DeviceGroup> groups;
    database->GetGroupList(groups);
    // The group is added only when none exists, so a second call on the same database adds no
    // duplicate; objects name it through kGroup.
    if (groups.empty()) {
        CommonData::DeviceGroup group;
        group.Name = kGroup;
        EXPECT_TRUE(database->AddGroup(group));
    }
    for (int sn : serials) {
        CommonData::Device object = Object(sn);
        auto name = names.find(sn);
        // A name from `names` is stored as given, with no Cp1251 conversion.
        if (name != names.end())
            object.Name = name->second;
        EXPECT_TRUE(database->AddDevice(object))
            << sn << Common::Cp1251ToUtf8(TestSupport::ReadFile(Home() + "/data/Norvath/Vaultra.log"));
    }
    return database;
}

Loggers::Loggers(const char* port)
{
    logger.LinkAs(Common::GetPortsFolder(), port);
    // Sets the stream factory's line timeout to kLineTimeoutMs, 250 ms.
    Linkora::StreamFactory::SetTimeouts(kLineTimeoutMs, 0);
}

Loggers::~Loggers() = default;

void Loggers::Serve(int sn, int records, bool batteryNormal)
{
    Sim::Device& device = logger.AddDevice(uint32_t(sn));
    device.SetInt(0, 3);
    device.SetBit(4, batteryNormal);
    // A session of its own, so a database that stored another logger's
    // position for this address reads this journal from its start.
    static int sessions = 0;
    // Serving the same `sn` again replaces the ring but keeps `written`, so numbering goes on from
    // the old count.
    journals_[sn].ring.reset(new Sim::JournalRing(device, 64, 8, ++sessions));
    Write(sn, records);
}

void Loggers::Write(int sn, int count)
{
    // at() throws std::out_of_range for an address never served.
    Journal& journal = journals_.at(sn);
    for (int i = 0; i < count; ++i) {
        // The number is the count written so far: Serve(5, 3) then Write(5, 2) writes 0, 1, 2, 3,
        // 4.
        const int number = int(journal.written.size());
        // Every record has the same time, so only the value tells records apart.
        journal.ring->Append(Sim::TagRecord(kRecordTime, 2, 1, uint32_t(number)));
        journal.written.push_back(number);
    }
}

Ints Loggers::Written(int sn) const
{
    return journals_.at(sn).written;
}

Ints Loggers::Visits() const
{
    Ints visits;
    for (const Sim::Exchange& exchange : logger.Log()) {
        // Only a change of address starts a new entry: requests to 5, 5, 7, 5 give 5, 7, 5.
        if (visits.empty() || visits.back() != int(exchange.request.address))
            visits.push_back(int(exchange.request.address));
    }
    return visits;
}

int Loggers::RequestsTo(int sn) const
{
    int count = 0;
    for (const Sim::Exchange& exchange : logger.Log())
        count += int(exchange.request.address) == sn;
    return count;
}

FrameGate::FrameGate(std::function<bool()> release) : release_(std::move(release))
{
    // Registered for the gate's lifetime; the destructor disconnects so the archiver stops calling
    // a destroyed gate.
    ArchiverService::ArchiverFactory::CreateInstance()->Connect(this);
}

FrameGate::~FrameGate()
{
    ArchiverService::ArchiverFactory::CreateInstance()->Disconnect(this);
}

void FrameGate::OnProgress(int, int)
{
    // exchange returns the old value, so only the first report from any thread waits; later ones
    // return at once.
    if (reached_.exchange(true))
        return;
    // The bound only keeps a broken test from hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // Polls every 5 ms and gives up after two minutes even if `release` stays false.
    while (!release_() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool WasLetGo(QPointer<QThread> thread, std::atomic<bool>& hung)
{
    // A QPointer is null once the thread was deleted, which counts as let go.
    const bool running = thread && thread->isRunning();
    // Cleared before waiting, so a `release` that watches `hung` lets the held read continue and
    // the thread can end.
    hung = false;
    if (running) {
        EXPECT_TRUE(thread->wait(60000));
        // Deleted only when it was still running and was waited for.
        delete thread.data();
    }
    return running;
}

Ints StoredRecords(Vaultra::IDatabase* database, int sn)
{
    std::vector<CommonData::IntTag> records;
    Vaultra::IDatabase::Collisions collisions;
    EXPECT_TRUE(database->GetIntTagList(sn, 1, records, nullptr, nullptr, false, collisions));
    Ints values;
    for (const CommonData::IntTag& record : records)
        values.push_back(record.Value);
    // Sorted so a test can compare against Written regardless of storage order.
    std::sort(values.begin(), values.end());
    return values;
}

}  // namespace ReadingTests
