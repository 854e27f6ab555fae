#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/Cp1251.h"
#include "common/Tracing.h"
#include "tests/support/BlockedThread.h"
#include "tests/support/TempFolder.h"

namespace {

using Common::Tracing::ModuleTraceFile;
using Common::Tracing::Trace;
using TestSupport::ReadFile;

class Tracer : public Common::Tracing::TracingObjectImpl {};

// The trace file in its own folder; closed before the content is read.
class TraceFileTest : public ::testing::Test {
protected:
    TraceFileTest() { tracer.SetName(""); }
    void TearDown() override
    {
        ModuleTraceFile().Close();
        ModuleTraceFile().SetSizeLimit(Common::Tracing::TraceFile::kDefaultSizeLimit);
        ModuleTraceFile().SetLockWait(Common::Tracing::TraceFile::kDefaultLockWait);
    }

    std::string Content()
    {
        ModuleTraceFile().Close();
        return Common::Cp1251ToUtf8(ReadFile(path));
    }

    TestSupport::TempFolder folder;
    std::string path = folder.File("Norvath/Test.log");
    // Held by pointer: tracing objects may throw from their destructors.
    std::unique_ptr<Tracer> owner = std::make_unique<Tracer>();
    Tracer& tracer = *owner;
};

const std::string kStamp2 = "\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2}";

TEST_F(TraceFileTest, WritesOpeningRecordAndClosingLinesAsBytes)
{
    tracer.SetName("before");
    ASSERT_TRUE(tracer.Open("Vaultra", 1, 10, path.c_str()));
    tracer.SetName("DB");
    tracer.SetEnabled(true);
    Trace(&tracer, 20, "Подключение к базе данных %s: %d", "Verdan.fdb", 42);
    Trace(&tracer, 40, "Ошибка объекта базы данных");

    std::string bytes = ReadFile(path);
    EXPECT_NE(bytes.find(Common::Utf8ToCp1251("Ошибка объекта")), std::string::npos) << "stored as Windows-1251";

    std::regex expected(
        "Vaultra файл трассировки \\(before\\)\\. Создан " + kStamp2 + "\\.\r\n" +
        kStamp2 + "  \\| \\[DB\\] \\(Сообщение\\) - Подключение к базе данных Verdan\\.fdb: 42\r\n" +
        kStamp2 + "  \\| \\[DB\\] \\(Ошибка\\) - Ошибка объекта базы данных\r\n" +
        "Файл трассировки закрыт\\.\n");
    std::string text = Content();
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(TraceFileTest, RecordLineStartsWithMonthDayYear)
{
    ASSERT_TRUE(tracer.Open("T", 1, 10, path.c_str()));
    tracer.SetEnabled(true);
    Trace(&tracer, 10, "x");
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char date[32];
    snprintf(date, sizeof date, "%02d/%02d/%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
    std::string text = Content();
    size_t second = text.find("\r\n") + 2;
    EXPECT_EQ(text.substr(second, 10), date) << text;
}

TEST_F(TraceFileTest, LevelFilterAndSwitch)
{
    ASSERT_TRUE(tracer.Open("T", 1, 20, path.c_str()));
    Trace(&tracer, 40, "switch off");
    tracer.SetEnabled(true);
    Trace(&tracer, 10, "too low");
    Trace(&tracer, 20, "kept message");
    Trace(&tracer, 30, "kept warning");
    std::string text = Content();
    EXPECT_EQ(text.find("switch off"), std::string::npos);
    EXPECT_EQ(text.find("too low"), std::string::npos);
    EXPECT_NE(text.find("(Сообщение) - kept message\r\n"), std::string::npos);
    EXPECT_NE(text.find("(Предупреждение) - kept warning\r\n"), std::string::npos);
}

TEST_F(TraceFileTest, OverlongMessageIsReplaced)
{
    ASSERT_TRUE(tracer.Open("T", 1, 10, path.c_str()));
    tracer.SetEnabled(true);
    std::string fits(900, 'a');
    std::string tooLongForLine(1000, 'b');
    std::string tooLongForBuffer(5000, 'c');
    Trace(&tracer, 20, "%s", fits.c_str());
    Trace(&tracer, 20, "%s", tooLongForLine.c_str());
    Trace(&tracer, 20, "%s", tooLongForBuffer.c_str());
    std::string text = Content();
    EXPECT_NE(text.find(fits + "\r\n"), std::string::npos);
    EXPECT_EQ(text.find("bbbb"), std::string::npos);
    EXPECT_EQ(text.find("cccc"), std::string::npos);
    std::regex replaced(kStamp2 + "  \\| \\[\\] \\(Сообщение\\) - <запись слишком длинная>\r\n");
    auto count = std::distance(std::sregex_iterator(text.begin(), text.end(), replaced), std::sregex_iterator());
    EXPECT_EQ(count, 2) << text;
}

// Texts from outside (names stored in the database) cannot start lines of
// their own: their control bytes are written as "?"; the rest of the record is
// formatted as printf does.
TEST_F(TraceFileTest, ControlBytesOfTextArgumentsBecomeVisible)
{
    ASSERT_TRUE(tracer.Open("T", 1, 10, path.c_str()));
    tracer.SetEnabled(true);
    const std::string forged = "Имя\r\n01/01/2020 00:00:00  | [] (Ошибка) - x\t\x01\x1f";
    Trace(&tracer, 20, "Объект %s: %d", Common::Utf8ToCp1251(forged).c_str(), 7);
    Trace(&tracer, 20, "[%5s|%-4d|%.2f|%x|%c|%%|%lld|%.*s|%*d|%lu]", "ab", 3, 2.5, 255u, 'z', -9ll, 2, "xyz", 4, 12,
          42ul);
    std::string text = Content();
    EXPECT_NE(text.find("(Сообщение) - Объект Имя??01/01/2020 00:00:00  | [] (Ошибка) - x???: 7\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("(Сообщение) - [   ab|3   |2.50|ff|z|%|-9|xy|  12|42]\r\n"), std::string::npos)
        << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << "opening, two records, closing";
}

TEST_F(TraceFileTest, ReopeningLeavesOneClosingLineBetweenOpenings)
{
    ASSERT_TRUE(tracer.Open("First", 1, 10, path.c_str()));
    ASSERT_TRUE(tracer.Open("Second", 1, 10, path.c_str()));
    std::regex expected("First файл трассировки \\(\\)\\. Создан " + kStamp2 + "\\.\r\n" +
                        "Файл трассировки закрыт\\.\n" +
                        "Second файл трассировки \\(\\)\\. Создан " + kStamp2 + "\\.\r\n" +
                        "Файл трассировки закрыт\\.\n");
    std::string text = Content();
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(TraceFileTest, OpenWithoutFileFlagOrPath)
{
    tracer.SetEnabled(true);
    EXPECT_TRUE(tracer.Open("T", 0, 10, path.c_str()));
    Trace(&tracer, 40, "dropped");
    struct stat info {};
    EXPECT_NE(stat(path.c_str(), &info), 0) << "flags 0 opens nothing";

    EXPECT_FALSE(tracer.Open("T", 1, 10, nullptr));
    Trace(&tracer, 40, "dropped");
}

TEST_F(TraceFileTest, UnwritablePathIsSilent)
{
    std::string blocked = folder.File("plain-file");
    FILE* f = fopen(blocked.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    std::string impossible = blocked + "/Test.log";  // a folder that cannot exist
    EXPECT_TRUE(tracer.Open("T", 1, 10, impossible.c_str()));
    tracer.SetEnabled(true);
    Trace(&tracer, 40, "vanishes");
    EXPECT_TRUE(ModuleTraceFile().Close());
}

// A log written for months under automatic reading stays bounded: past the
// limit the file moves to "<path>.1" (replacing the older one) and a new file
// starts; every line keeps its format and no record is lost across the two.
TEST_F(TraceFileTest, FullFileMovesAsideAndOnlyOnePreviousIsKept)
{
    const size_t limit = 700;
    ModuleTraceFile().SetSizeLimit(limit);
    ASSERT_TRUE(tracer.Open("Vaultra", 1, 10, path.c_str()));
    tracer.SetEnabled(true);
    const int records = 40;  // about five files' worth
    for (int i = 0; i < records; ++i)
        Trace(&tracer, 20, "record %03d", i);
    ModuleTraceFile().Close();

    EXPECT_LE(ReadFile(path).size(), limit);
    EXPECT_LE(ReadFile(path + ".1").size(), limit);
    std::string current = Common::Cp1251ToUtf8(ReadFile(path));
    std::string previous = Common::Cp1251ToUtf8(ReadFile(path + ".1"));
    struct stat info {};
    EXPECT_NE(stat((path + ".2").c_str(), &info), 0) << "one previous file only";
    std::regex wholeFile("(Vaultra файл трассировки \\(\\)\\. Создан " + kStamp2 + "\\.\r\n)" + "(" + kStamp2 +
                         "  \\| \\[\\] \\(Сообщение\\) - record \\d{3}\r\n)+" + "Файл трассировки закрыт\\.\n");
    for (const std::string* text : {&previous, &current})
        EXPECT_TRUE(std::regex_match(*text, wholeFile)) << *text;

    // The two files hold the newest records, in order and without a gap.
    std::string both = previous + current;
    std::regex number("record (\\d{3})");
    std::vector<int> kept;
    for (auto it = std::sregex_iterator(both.begin(), both.end(), number); it != std::sregex_iterator(); ++it)
        kept.push_back(std::stoi((*it)[1]));
    ASSERT_FALSE(kept.empty());
    EXPECT_GT(kept.front(), 0) << "the oldest records are gone";
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i], records - int(kept.size()) + int(i));
}

// A file left full by an earlier session moves aside before the new opening
// line, and stays whole.
TEST_F(TraceFileTest, FullFileFromEarlierSessionMovesAsideOnOpen)
{
    const std::string earlier(2000, 'x');
    {
        ASSERT_EQ(mkdir(folder.File("Norvath").c_str(), 0755), 0);
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(earlier.c_str(), f);
        fclose(f);
    }
    ModuleTraceFile().SetSizeLimit(1000);
    ASSERT_TRUE(tracer.Open("T", 1, 10, path.c_str()));
    tracer.SetEnabled(true);
    Trace(&tracer, 20, "fresh");
    EXPECT_EQ(ReadFile(path + ".1"), earlier);
    std::string text = Content();
    EXPECT_EQ(text.rfind("T файл трассировки", 0), 0u) << text;
    EXPECT_NE(text.find("(Сообщение) - fresh\r\n"), std::string::npos) << text;
}

// A log moved aside by someone else (another writer starting a new file, or a
// log rotation) is followed: the next record goes to a new file at the path,
// after an opening line, and the moved file ends with its closing line. When
// no file can be opened at the path, records go on in the moved file.
TEST_F(TraceFileTest, FollowsTheLogWhenItsFileIsMovedAside)
{
    const std::string opening = "T файл трассировки \\(\\)\\. Создан " + kStamp2 + "\\.\r\n";
    const std::string closing = "Файл трассировки закрыт\\.\n";
    auto record = [](const char* text) { return kStamp2 + "  \\| \\[\\] \\(Сообщение\\) - " + text + "\r\n"; };
    const struct {
        const char* what;
        bool folderAtPath;
        std::string moved;   // what the moved file holds then
        std::string atPath;  // and the file at the path
    } cases[] = {
        {"nothing at the path", false, opening + record("before") + closing, opening + record("after") + closing},
        {"a folder at the path", true, opening + record("before") + record("after") + closing, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string moved = path + ".moved";
        ASSERT_TRUE(tracer.Open("T", 1, 10, path.c_str()));
        tracer.SetEnabled(true);
        Trace(&tracer, 20, "before");
        ASSERT_EQ(rename(path.c_str(), moved.c_str()), 0);
        if (c.folderAtPath) {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        }
        Trace(&tracer, 20, "after");
        ModuleTraceFile().Close();

        const std::string movedText = Common::Cp1251ToUtf8(ReadFile(moved));
        EXPECT_TRUE(std::regex_match(movedText, std::regex(c.moved))) << movedText;
        if (c.folderAtPath) {
            ASSERT_EQ(rmdir(path.c_str()), 0);
        } else {
            const std::string text = Common::Cp1251ToUtf8(ReadFile(path));
            EXPECT_TRUE(std::regex_match(text, std::regex(c.atPath))) << text;
            ASSERT_EQ(unlink(path.c_str()), 0);
        }
        ASSERT_EQ(unlink(moved.c_str()), 0);
    }
}

// A log whose lock another program keeps (stopped while it wrote) still gets
// this program's records, each waiting no longer than the lock wait.
TEST_F(TraceFileTest, RecordsGoOnWhileAnotherKeepsTheLogLocked)
{
    ModuleTraceFile().SetLockWait(std::chrono::milliseconds(1));
    ASSERT_TRUE(tracer.Open("T", 1, 10, path.c_str()));
    tracer.SetEnabled(true);
    const int other = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    const bool through = TestSupport::OtherThreadGetsThrough(
        [&] {
            Trace(&tracer, 20, "first while locked");
            Trace(&tracer, 20, "second while locked");
        },
        [&] { flock(other, LOCK_UN); });
    close(other);
    EXPECT_TRUE(through) << "a record waited for the lock";
    const std::string text = Content();
    EXPECT_NE(text.find("(Сообщение) - first while locked\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("(Сообщение) - second while locked\r\n"), std::string::npos) << text;
}

}  // namespace
