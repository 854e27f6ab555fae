/*
 * Runs table-driven tests of the GPRS feature at 12345, whose device is given int tag 80 as its
 * capability. Integer getters each have a fixed failure value: -1 for tags 80, 81 and 82, and 0
 * for tag 83 and the byte tag 40. Texts live in fixed-size pages: 16 bytes for tags 4, 5 and 6,
 * and 64 bytes for the long text. Writes zero-pad or cut to the page, and reads stop at the first
 * zero or the page's end. A second test checks that texts written to the device appear in no file
 * under the application's maker folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/Paths.h"
#include "devices/IDeviceGPRS.h"
#include "tests/devices/logger/FeatureTable.h"

namespace DeviceTests {
namespace {

using Linkora::IDeviceGPRS;
using Sim::Bytes;
using Sim::Type;

const uint32_t kLongTextPage = 0x28000001;

// Resizing pads with zeros or cuts a longer text, so Padded(twenty, 16) keeps "abcdefghijklmnop".
Bytes Padded(const std::string& text, size_t length)
{
    Bytes bytes(text.begin(), text.end());
    bytes.resize(length);
    return bytes;
}

class GPRS : public FeatureTest {
protected:
    // Int tag 80 = 0 is the capability that gives the device its GPRS option.
    GPRS() : FeatureTest({Int(80, 0)}) {}
};

TEST_F(GPRS, EveryOperationSendsItsRequest)
{
    // twenty overflows a 16-byte page, sixteen fills one exactly with no zero after it, and
    // sixtyFour fills the long-text page.
    const std::string twenty = "abcdefghijklmnopqrst";
    const std::string sixteen = "0123456789ABCDEF";
    const std::string sixtyFour(64, 'z');
    std::vector<Operation<IDeviceGPRS>> table = {
        {"GetByteTag40", {Byte(40, 0xFF)}, [](IDeviceGPRS& f) { return Text(f.GetByteTag40()); },
         {Read(Type::Byte, 40)}, {}, "-1"},
        {"GetByteTag40 absent", {}, [](IDeviceGPRS& f) { return Text(f.GetByteTag40()); }, {Read(Type::Byte, 40)},
         {}, "0"},
        {"GetIntTag81", {Int(81, 81)}, [](IDeviceGPRS& f) { return Text(f.GetIntTag81()); }, {Read(Type::Int, 81)},
         {}, "81"},
        {"GetIntTag81 absent", {}, [](IDeviceGPRS& f) { return Text(f.GetIntTag81()); }, {Read(Type::Int, 81)}, {},
         "-1"},
        {"GetIntTag80", {Int(80, 8080)}, [](IDeviceGPRS& f) { return Text(f.GetIntTag80()); },
         {Read(Type::Int, 80)}, {}, "8080"},
        {"GetIntTag80 silent", {Int(80, 8080)}, [](IDeviceGPRS& f) { return Text(f.GetIntTag80()); },
         {Read(Type::Int, 80)}, {}, "-1", true},
        {"SetIntTag80",
         {},
         [](IDeviceGPRS& f) {
             // The negative value is written unchanged; tag 81 is the one whose absence reads as
             // -1.
             f.SetIntTag80(-80);
             return kNoResult;
         },
         {WriteInt(80, -80)},
         {Int(80, -80)},
         kNoResult},
        {"SetIntTag80 refused",
         {Refused(Int(80, 1))},
         [](IDeviceGPRS& f) {
             // The refused write leaves tag 80 at 1, and the setter has no result to check.
             f.SetIntTag80(-80);
             return kNoResult;
         },
         {WriteInt(80, -80)},
         {Int(80, 1)},
         kNoResult},
        {"GetTextTag4", {Page(Type::Page16, 4, Padded("apn", 16))},
         [](IDeviceGPRS& f) { return Text(f.GetTextTag4()); }, {Read(Type::Page16, 4)}, {}, "\"apn\""},
        {"GetTextTag4 of 16 bytes", {Page(Type::Page16, 4, Padded(sixteen, 16))},
         [](IDeviceGPRS& f) { return Text(f.GetTextTag4()); }, {Read(Type::Page16, 4)}, {},
         "\"0123456789ABCDEF\""},
        {"GetTextTag4 absent", {}, [](IDeviceGPRS& f) { return Text(f.GetTextTag4()); }, {Read(Type::Page16, 4)},
         {}, "\"\""},
        {"GetTextTag4 silent", {Page(Type::Page16, 4, Padded("apn", 16))},
         [](IDeviceGPRS& f) { return Text(f.GetTextTag4()); }, {Read(Type::Page16, 4)}, {}, "\"\"", true},
        {"SetTextTag4",
         {},
         [](IDeviceGPRS& f) {
             // The eight characters are zero-padded to the full 16-byte page in the frame.
             f.SetTextTag4("internet");
             return kNoResult;
         },
         {Frame("39 30 00 00 17 04 00 00 00 69 6E 74 65 72 6E 65 74 00 00 00 00 00 00 00 00 ED 03")},
         {Page(Type::Page16, 4, Padded("internet", 16))},
         kNoResult},
        {"SetTextTag4 of 20 characters",
         {},
         [&](IDeviceGPRS& f) {
             // Only the first 16 characters are sent, with no terminating zero, so reading back
             // gives exactly 16 characters.
             f.SetTextTag4(twenty);
             return kNoResult;
         },
         {Write(Type::Page16, 4, Padded(twenty, 16))},
         {Page(Type::Page16, 4, Padded("abcdefghijklmnop", 16))},
         kNoResult},
        {"GetTextTag5", {Page(Type::Page16, 5, Padded("user", 16))},
         [](IDeviceGPRS& f) { return Text(f.GetTextTag5()); }, {Read(Type::Page16, 5)}, {}, "\"user\""},
        {"SetTextTag5",
         {},
         [](IDeviceGPRS& f) {
             // Page 5 takes the same 16-byte padding as page 4.
             f.SetTextTag5("user");
             return kNoResult;
         },
         {Write(Type::Page16, 5, Padded("user", 16))},
         {Page(Type::Page16, 5, Padded("user", 16))},
         kNoResult},
        {"GetTextTag6", {Page(Type::Page16, 6, Padded("secret", 16))},
         [](IDeviceGPRS& f) { return Text(f.GetTextTag6()); }, {Read(Type::Page16, 6)}, {}, "\"secret\""},
        {"SetTextTag6",
         {},
         [](IDeviceGPRS& f) {
             // Page 6 is padded the same way; the trace test below checks that this text stays out
             // of files.
             f.SetTextTag6("secret");
             return kNoResult;
         },
         {Write(Type::Page16, 6, Padded("secret", 16))},
         {Page(Type::Page16, 6, Padded("secret", 16))},
         kNoResult},
        {"GetLongText", {Page(Type::Page64, kLongTextPage, Padded("a long one", 64))},
         [](IDeviceGPRS& f) { return Text(f.GetLongText()); },
         {Frame("39 30 00 00 04 01 00 00 28 96 00")}, {}, "\"a long one\""},
        {"GetLongText of 64 bytes", {Page(Type::Page64, kLongTextPage, Padded(sixtyFour, 64))},
         [](IDeviceGPRS& f) { return Text(f.GetLongText()); }, {Read(Type::Page64, kLongTextPage)}, {},
         Text(sixtyFour)},
        {"SetLongText empty",
         {Page(Type::Page64, kLongTextPage, Padded("old", 64))},
         [](IDeviceGPRS& f) {
             // An empty text sends 64 zero bytes, wiping the old contents.
             f.SetLongText("");
             return kNoResult;
         },
         {Write(Type::Page64, kLongTextPage, Bytes(64, 0))},
         {Page(Type::Page64, kLongTextPage, Bytes(64, 0))},
         kNoResult},
        {"SetLongText",
         {},
         [&](IDeviceGPRS& f) {
             // The 70-character text is cut to the 64 bytes of the page.
             f.SetLongText(sixtyFour + "beyond");
             return kNoResult;
         },
         {Write(Type::Page64, kLongTextPage, Padded(sixtyFour, 64))},
         {Page(Type::Page64, kLongTextPage, Padded(sixtyFour, 64))},
         kNoResult},
        {"GetIntTag82", {Int(82, 82)}, [](IDeviceGPRS& f) { return Text(f.GetIntTag82()); }, {Read(Type::Int, 82)},
         {}, "82"},
        {"GetIntTag82 absent", {}, [](IDeviceGPRS& f) { return Text(f.GetIntTag82()); }, {Read(Type::Int, 82)}, {},
         "-1"},
        {"GetIntTag83", {Int(83, 83)}, [](IDeviceGPRS& f) { return Text(f.GetIntTag83()); }, {Read(Type::Int, 83)},
         {}, "83"},
        {"GetIntTag83 absent", {}, [](IDeviceGPRS& f) { return Text(f.GetIntTag83()); }, {Read(Type::Int, 83)}, {},
         "0"},
        {"SetIntTag83",
         {},
         [](IDeviceGPRS& f) {
             // Tag 83's absence reads as 0, unlike tags 81 and 82.
             f.SetIntTag83(83);
             return kNoResult;
         },
         {WriteInt(83, 83)},
         {Int(83, 83)},
         kNoResult},
    };
    // The rows run in order, each on a fresh device, and the pointer is asserted non-null.
    Run(Bind<IDeviceGPRS>(Linkora::optGPRS), table);
}

TEST_F(GPRS, TextsStayOutOfTheTraceFolder)
{
    IDeviceGPRS* gprs = Bind<IDeviceGPRS>(Linkora::optGPRS);
    ASSERT_NE(gprs, nullptr);
    const std::string password = "Pw-7rQx!zz";
    gprs->SetTextTag6(password);
    // Both texts first make a full round trip, so they did pass through the line.
    EXPECT_EQ(gprs->GetTextTag6(), password);
    gprs->SetLongText(password);
    EXPECT_EQ(gprs->GetLongText(), password);
    // The fixture's device and option are released before the files are scanned.
    device_ = nullptr;
    option_ = nullptr;

    std::string folder = Common::GetAppDataFolder() + "/" + Common::kMakerFolder;
    // Requiring the low-level tag log means the scan below cannot pass on an empty folder.
    ASSERT_TRUE(std::filesystem::exists(folder + "/LowLevelTag.log"));
    // Every regular file at any depth is read whole as bytes and searched for the text.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The failure message names the file that holds the text.
        EXPECT_EQ(contents.find(password), std::string::npos) << entry.path();
    }
}

}  // namespace
}  // namespace DeviceTests
