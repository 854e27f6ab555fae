#include <gtest/gtest.h>

#include <vector>

#include "devices/IDeviceArchiver.h"
#include "tests/devices/LineFixture.h"

namespace DeviceTests {
namespace {

using Linkora::ArchiveEntry;
using Linkora::IDeviceArchiver;
using Sim::Bytes;
using Sim::Type;
using Strings = std::vector<std::string>;

const uint32_t kAddress = 5;

// The logger's table of entries behind the index tag and the transfer command.
struct EntryTable {
    struct Row {
        uint8_t code = 0;
        int32_t first = 0;
        int32_t second = 0;
        Bytes name = Bytes(16);
    };
    std::vector<Row> rows = std::vector<Row>(4);

    void Attach(Sim::Device& device)
    {
        device.OnWrite(Type::Byte, 32, [this](Sim::Device& d, const Bytes& command) {
            size_t index = size_t(d.Int(72));
            if (index >= rows.size())
                return;
            Row& row = rows[index];
            if (command[0] == 0) {
                d.SetByte(31, row.code);
                d.SetInt(73, row.first);
                d.SetInt(74, row.second);
                d.Set(Type::Page16, 3, row.name);
            } else if (command[0] == 1) {
                row = {d.Byte(31), d.Int(73), d.Int(74), d.Get(Type::Page16, 3)};
            }
        });
    }
};

class ArchiveControl : public LineTest {
protected:
    ArchiveControl() : sim_(AddDevice(kAddress)), stream_(OpenStream())
    {
        sim_.SetInt(71, 0);
        table_.Attach(sim_);
        archiver_ = BindFeature<IDeviceArchiver>(stream_, kAddress, Linkora::optArchiver);
        EXPECT_NE(archiver_, nullptr);
    }

    Sim::Device& sim_;
    EntryTable table_;
    InterfacePtr<IDataStream> stream_;
    IDeviceArchiver* archiver_ = nullptr;
};

TEST_F(ArchiveControl, Settings)
{
    sim_.SetByte(30, 0x81);
    sim_.SetInt(70, -70);
    sim_.SetInt(71, 71);
    EXPECT_EQ(archiver_->GetArchiveCode(), 0x81);
    EXPECT_EQ(archiver_->GetArchiveValue70(), -70);
    EXPECT_EQ(archiver_->GetArchiveValue71(), 71);
    archiver_->SetArchiveValue71(1234);
    EXPECT_EQ(sim_.Int(71), 1234);
    sim_.Remove(Type::Int, 70);
    EXPECT_EQ(archiver_->GetArchiveValue70(), 0);
}

TEST_F(ArchiveControl, EntriesGoThroughTheIndexAndTheTransferCommand)
{
    ArchiveEntry full{7, 100, -200, "ABCDEFGHIJKLMNOP"};
    ArchiveEntry shorter{9, 1, 2, "\xC8\xEC\xFF"};  // a Windows-1251 name
    EXPECT_TRUE(archiver_->SetEntry(2, full));
    EXPECT_EQ(logger_.Requests(), Strings({"W int 72 2", "W int 73 100", "W int 74 -200", "W byte 31 7",
                                           "W page16 3", "W byte 32 1"}));
    EXPECT_EQ(table_.rows[2].name, Bytes(full.name.begin(), full.name.end()));
    EXPECT_TRUE(archiver_->SetEntry(1, shorter));
    Bytes padded = {0xC8, 0xEC, 0xFF};
    padded.resize(16);
    EXPECT_EQ(table_.rows[1].name, padded);

    logger_.ClearLog();
    ArchiveEntry read;
    EXPECT_TRUE(archiver_->GetEntry(2, read));
    EXPECT_EQ(logger_.Requests(),
              Strings({"W int 72 2", "W byte 32 0", "R int 73", "R int 74", "R byte 31", "R page16 3"}));
    EXPECT_EQ(read.code, 7);
    EXPECT_EQ(read.firstValue, 100);
    EXPECT_EQ(read.secondValue, -200);
    EXPECT_EQ(read.name, full.name);
    EXPECT_TRUE(archiver_->GetEntry(1, read));
    EXPECT_EQ(read.name, shorter.name);
    EXPECT_EQ(read.code, 9);
}

TEST_F(ArchiveControl, AFailedExchangeFailsTheTransferAndStoresNothing)
{
    table_.rows[0] = {3, 33, 333, Bytes(16, 'x')};
    sim_.RefuseWrites(Type::Int, 72);
    EXPECT_FALSE(archiver_->SetEntry(0, ArchiveEntry{1, 1, 1, "y"}));
    EXPECT_EQ(logger_.Requests(), Strings({"W int 72 0"}));
    ArchiveEntry read{5, 5, 5, "stale"};
    EXPECT_FALSE(archiver_->GetEntry(0, read));
    EXPECT_EQ(read.code, 0);
    EXPECT_EQ(read.firstValue, 0);
    EXPECT_EQ(read.secondValue, 0);
    EXPECT_EQ(read.name, "");
    EXPECT_EQ(table_.rows[0].first, 33);
}

TEST_F(ArchiveControl, ASilentDeviceYieldsAnEmptyEntryAndFailure)
{
    UseShortTimeouts();
    logger_.Inject(Sim::Fault::Silence, Sim::Logger::kForever);
    ArchiveEntry read{5, 5, 5, "stale"};
    EXPECT_FALSE(archiver_->GetEntry(1, read));
    EXPECT_EQ(read.name, "");
    EXPECT_EQ(read.firstValue, 0);
    EXPECT_EQ(device_->GetLastStatus(), 5);
}

TEST_F(ArchiveControl, AMissingNameFailsTheRead)
{
    EXPECT_TRUE(archiver_->SetEntry(3, ArchiveEntry{1, 2, 3, "n"}));
    sim_.OnWrite(Type::Byte, 32, [](Sim::Device& d, const Bytes&) { d.Remove(Type::Page16, 3); });
    ArchiveEntry read;
    EXPECT_FALSE(archiver_->GetEntry(3, read));
    EXPECT_EQ(read.name, "");
}

}  // namespace
}  // namespace DeviceTests
