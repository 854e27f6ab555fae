// The real program with one object that a simulated logger behind port
// "SMOKE1" serves slowly, from a journal that takes many seconds to read: once
// the main window is up, it adds the object to the program's database, starts
// automatic reading and prints "reading" when the first frame is about to be
// read, so that smoke.sh can end it in the middle of a read.
// With --check it only opens the program's database, as a second start would,
// and prints "records N" with the records stored of the object.
// Exit status: the program's, or for --check 0 when the database opened and
// listed its objects.

#include <cstdio>
#include <cstring>

#include "app/core/SettingsKeys.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ProgramRun.h"
#include "app/shell/connection/DatabaseConnection.h"
#include "archiver/IArchiver.h"
#include "common/InterfacePtr.h"
#include "common/Paths.h"
#include "devices/Progress.h"
#include "tests/devices/sim/SimJournal.h"

namespace {

const int kSerial = 77;
const int kRecords = 1200;

Common::InterfacePtr<Vaultra::IDatabase> programDatabase(bool createIfMissing)
{
    return createDatabase(0, "", 10000, "SYSDBA", Settings::DefaultPassword, createIfMissing);
}

class FirstFrame : public ProgressCallbackImpl {
public:
    void OnProgress(int, int) override
    {
        if (said_)
            return;
        said_ = true;
        std::printf("reading\n");
        std::fflush(stdout);
    }

private:
    bool said_ = false;
};

int check()
{
    Common::InterfacePtr<Vaultra::IDatabase> database = programDatabase(false);
    std::vector<CommonData::Device> objects;
    if (!database || !database->GetDeviceList(objects)) {
        std::printf("the database does not open\n");
        return 1;
    }
    std::vector<CommonData::IntTag> records;
    Vaultra::IDatabase::Collisions collisions;
    if (!database->GetIntTagList(kSerial, 1, records, nullptr, nullptr, false, collisions)) {
        std::printf("the records cannot be read\n");
        return 1;
    }
    std::printf("records %d of %d\n", int(records.size()), kRecords);
    return 0;
}

void addObjectAndRead(MainWindow& window)
{
    Common::InterfacePtr<Vaultra::IDatabase> database = programDatabase(true);
    CommonData::DeviceGroup group;
    group.Name = "Smoke";
    CommonData::Device object;
    object.SN = kSerial;
    object.Name = "Smoke";
    object.COMPort = "SMOKE1";
    object.BaudRate = 9600;
    object.Group = group.Name;
    if (!database || !database->AddGroup(group) || !database->AddDevice(object)) {
        std::printf("the object could not be added\n");
        std::fflush(stdout);
        return;
    }
    window.startAutoRead();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--check") == 0)
        return check();

    Sim::Logger logger;
    logger.LinkAs(Common::GetPortsFolder(), "SMOKE1");
    logger.KeepLog(false);
    Sim::Device& device = logger.AddDevice(kSerial);
    device.SetInt(0, 3);
    device.SetBit(4, true);
    Sim::JournalRing ring(device, 64, 512);
    for (int i = 0; i < kRecords; ++i)
        ring.Append(Sim::TagRecord(Sim::TimeWord(2022, 3, 4, 5, 6, 7), 2, 1, uint32_t(i)));
    // Four records a frame, a frame a request: the read takes 300 requests.
    logger.Inject(Sim::Fault::Delay, Sim::Logger::kForever, 50);

    FirstFrame firstFrame;
    ArchiverService::IArchiver* archiver = ArchiverService::ArchiverFactory::CreateInstance();
    archiver->Connect(&firstFrame);
    const int status = runProgram(argc, argv, addObjectAndRead);
    archiver->Disconnect(&firstFrame);
    return status;
}
