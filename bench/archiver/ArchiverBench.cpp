// Archives a full journal ring of 4 MB (262,144 records, 4096 frames of 1024
// bytes) from the simulated logger on a pseudo-terminal into a fresh embedded
// database, and times where the time goes:
//
//   line     every frame read from the data flash, nothing parsed
//   read     the journal read: the same frames, parsed into records
//   archive  the archiver end to end: probe, read, store in one transaction
//
// parsing = read - line, storing = archive - read. One run each; whole frames
// and 64-byte pieces for the line.
//
//   build with -DNORVATH_BUILD_BENCH=ON, then: build/bin/archiver_bench

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "archiver/IArchiver.h"
#include "common/InterfacePtr.h"
#include "common/Paths.h"
#include "database/DatabaseFactory.h"
#include "devices/DeviceFactory.h"
#include "devices/IDeviceDataFlash.h"
#include "devices/IDeviceJournal.h"
#include "devices/StreamFactory.h"
#include "tests/devices/sim/SimJournal.h"
#include "tests/support/TempFolder.h"

namespace {

using Common::InterfacePtr;

const int kFrameSize = 1024;
const int kFrameCount = 4096;
const int kSN = 1;
const char* const kPort = "BENCH";
const int kBaudRate = 115200;

// The device's serial is shared by the simulated logger, the device opened on the port and the
// database object, so the archiver reads the ring it finds under this serial.
double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A day of records in a mix like a logger's: GPS fixes, tags of each kind,
// system events and diesel groups of three records.
void FillRing(Sim::JournalRing& ring)
{
    // The same five thermocouple readings go into every second part of a diesel group.
    const int16_t thermocouples[5] = {300, 310, 320, 330, 340};
    uint32_t n = 0;
    // Each record is one second after the one before, and `n` gives its time: for n = 90061, day 1
    // + 1 % 28 = 2, hour 25 % 24 = 1, minute 1501 % 60 = 1, second 1. The day wraps after 28 days.
    while (n < ring.Capacity()) {
        uint32_t time = Sim::TimeWord(2023, 5, 1 + int(n / 86400) % 28, int(n / 3600) % 24, int(n / 60) % 60,
                                      int(n % 60));
        // The kind follows n % 10 in a fixed order, so cases 7, 8 and 9 always land next to each
        // other as one diesel group.
        switch (n % 10) {
        case 0: ring.Append(Sim::GPSRecord(time, 55.0f + float(n) * 1e-6f, 37.0f, 60, 90)); break;
        case 1: ring.Append(Sim::TagRecord(time, 0, 1, n & 1)); break;
        case 2: ring.Append(Sim::TagRecord(time, 1, 2, n & 0xFF)); break;
        case 3: ring.Append(Sim::TagRecord(time, 2, 3, n)); break;
        case 4: ring.Append(Sim::TagRecord(time, 3, 4, n % 1000)); break;
        case 5: ring.Append(Sim::SystemRecord(time, 7, 1, int32_t(n), 0.5f)); break;
        case 6: ring.Append(Sim::GPSRecord(time, 55.0f, 37.0f + float(n) * 1e-6f, 61, 91)); break;
        case 7: ring.Append(Sim::DieselHead(time, 1, 2, int32_t(n), int32_t(n / 2))); break;
        case 8: ring.Append(Sim::DieselPart1(time, 80, 4, 90, 20, 500, 300)); break;
        case 9: ring.Append(Sim::DieselPart2(time, thermocouples)); break;
        }
        ++n;
    }
}

// Each timing opens a device of its own; null when the port cannot be opened as a stream.
InterfacePtr<Linkora::IDevice> OpenDevice()
{
    InterfacePtr<Linkora::IDataStream> stream(Linkora::StreamFactory::CreateCOMPortInstance(kPort, kBaudRate));
    if (!stream)
        return nullptr;
    return Linkora::DeviceFactory::CreateInstance(kSN, stream);
}

// `split` is handed to ReadFrame: true reads each frame in 64-byte pieces. Opening the device is
// not timed, only the loop over the frames. -1 means no device, no data flash option, or a frame
// that failed.
double TimeLine(bool split)
{
    InterfacePtr<Linkora::IDevice> device = OpenDevice();
    InterfacePtr<Linkora::IDeviceOption> option(device ? device->GetOption(Linkora::optDataflash) : nullptr);
    auto* flash = dynamic_cast<Linkora::IDeviceDataFlash*>(option.Get());
    if (!flash)
        return -1;
    std::vector<uint8_t> frame(kFrameSize);
    auto start = std::chrono::steady_clock::now();
    for (unsigned f = 0; f < unsigned(kFrameCount); ++f) {
        if (!flash->ReadFrame(f, frame.data(), split))
            return -1;
    }
    return Seconds(start);
}

// Only the journal read is timed; copying out the seven lists afterwards is not. `records` sums
// the lists and can differ from the ring's count, so it is printed apart from it.
double TimeJournalRead(size_t& records)
{
    InterfacePtr<Linkora::IDevice> device = OpenDevice();
    InterfacePtr<Linkora::IDeviceOption> option(device ? device->GetOption(Linkora::optJournal) : nullptr);
    auto* journal = dynamic_cast<Linkora::IDeviceJournal*>(option.Get());
    if (!journal)
        return -1;
    int framePtr = 0, rotationCount = 0, sessionID = 0;
    auto start = std::chrono::steady_clock::now();
    if (!journal->Read(framePtr, rotationCount, sessionID, false))
        return -1;
    double seconds = Seconds(start);
    std::vector<CommonData::GPSData> gps;
    std::vector<CommonData::SysData> sys;
    std::vector<CommonData::DieselData> diesel;
    std::vector<CommonData::BitTag> bits;
    std::vector<CommonData::ByteTag> bytes;
    std::vector<CommonData::IntTag> ints;
    std::vector<CommonData::FloatTag> reals;
    journal->GetGPSData(gps);
    journal->GetSysData(sys);
    journal->GetDieselData(diesel);
    journal->GetBitTags(bits);
    journal->GetByteTags(bytes);
    journal->GetIntTags(ints);
    journal->GetFloatTags(reals);
    records = gps.size() + sys.size() + diesel.size() + bits.size() + bytes.size() + ints.size() + reals.size();
    return seconds;
}

}  // namespace

int main()
{
    TestSupport::TempFolder folder;
    // Points the user data folder at the temporary folder, so the database and archiver logs named
    // in the error messages below are written there.
    TestSupport::ScopedEnv dataHome("XDG_DATA_HOME", folder.Path().c_str());
    Sim::Logger logger;
    logger.KeepLog(false);
    // The logger is exposed in the ports folder under kPort, the name OpenDevice opens.
    logger.LinkAs(Common::GetPortsFolder(), kPort);
    Sim::Device& device = logger.AddDevice(kSN);
    device.SetInt(0, 3);
    Sim::JournalRing ring(device, kFrameSize, kFrameCount);
    FillRing(ring);
    // The rates below are reckoned on the ring's capacity, not on the parsed count.
    const double journalRecords = double(ring.Capacity());
    std::printf("ring: %d frames of %d bytes, %u journal records; %u cores\n", kFrameCount, kFrameSize,
                ring.Capacity(), std::thread::hardware_concurrency());

    double lineWhole = TimeLine(false);
    double linePieces = TimeLine(true);
    size_t parsed = 0;
    double read = TimeJournalRead(parsed);
    // A failed read stops the run before a database is made.
    if (lineWhole < 0 || linePieces < 0 || read < 0) {
        std::fprintf(stderr, "the simulated logger could not be read\n");
        return 1;
    }

    // A fresh database with the object, then the archiver end to end.
    auto* archiver = ArchiverService::ArchiverFactory::CreateInstance();
    DatabaseSettings settings;
    // The archiver's own defaults supply the server, user and password; only the database file is
    // replaced. The same settings go back through SetParams, so the archiver writes to the file
    // made here.
    archiver->GetParams(settings);
    settings.database = folder.File("bench.fdb");
    InterfacePtr<Vaultra::IDatabase> db(Vaultra::DatabaseFactory::CreateLocalInstance(
        settings.server.c_str(), settings.database.c_str(), settings.user.c_str(), settings.password.c_str(), true));
    CommonData::Device object;
    object.SN = kSN;
    object.Name = "bench";
    object.COMPort = kPort;
    object.BaudRate = kBaudRate;
    object.Group = "bench";
    CommonData::DeviceGroup group;
    group.Name = object.Group;
    // The group is added before the device, which names it.
    if (!db || !db->AddGroup(group) || !db->AddDevice(object)) {
        std::fprintf(stderr, "no database:\n%s\n",
                     TestSupport::ReadFile(folder.Path() + "/Norvath/Vaultra.log").c_str());
        return 1;
    }
    archiver->SetParams(settings);
    auto start = std::chrono::steady_clock::now();
    // The archive time covers the probe and another read of the whole journal, so storing is the
    // archive time minus the read time.
    bool archived = archiver->ArchiveDevice(object);
    double archive = Seconds(start);
    if (!archived) {
        std::fprintf(stderr, "archiving failed (see %s/Norvath/Archiver.log)\n", folder.Path().c_str());
        return 1;
    }

    std::printf("line, whole frames    %7.2f s  %9.0f records/s\n", lineWhole, journalRecords / lineWhole);
    std::printf("line, 64-byte pieces  %7.2f s  %9.0f records/s\n", linePieces, journalRecords / linePieces);
    // Parsing is measured against whole-frame line reads, the form that the read timing is
    // compared with.
    std::printf("parsing               %7.2f s  (%zu records handed over)\n", read - lineWhole, parsed);
    std::printf("storing               %7.2f s\n", archive - read);
    std::printf("end to end            %7.2f s  %9.0f records/s\n", archive, journalRecords / archive);
    // The three parts add up to the archive time: line + (read − line) + (archive − read) =
    // archive. The percentages therefore sum to 100, up to rounding.
    std::printf("split of end to end: line %.0f%%, parsing %.0f%%, storing %.0f%%\n", 100 * lineWhole / archive,
                100 * (read - lineWhole) / archive, 100 * (archive - read) / archive);
    return 0;
}
