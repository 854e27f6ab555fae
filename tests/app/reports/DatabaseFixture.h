#pragma once
// One local Firebird database in a temporary folder for a whole test program,
// filled by the tests through the record writers. Each test uses objects of
// its own serial numbers, so tests do not see each other's records.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/reports/Report.h"
#include "app/reports/VariableFactory.h"
#include "common/InterfacePtr.h"
#include "database/DatabaseFactory.h"
#include "database/IDatabase.h"
#include "tests/app/reports/ReportTestSupport.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/support/TempFolder.h"

namespace ReportTests {

class DatabaseTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new TestSupport::TempFolder;
        // The database library's trace log goes to the test's own folder.
        dataHome_ = new TestSupport::ScopedEnv("XDG_DATA_HOME", folder_->Path().c_str());
        std::string path = folder_->File("reports.fdb");
        database_ = Vaultra::DatabaseFactory::CreateLocalInstance("", path.c_str(), "SYSDBA", "masterkey", true);
        ASSERT_NE(database_.Get(), nullptr) << "cannot create " << path;
        direct_ = new TestSupport::DirectConnection(path);
    }

    static void TearDownTestSuite()
    {
        delete direct_;
        direct_ = nullptr;
        if (database_)
            database_->Disconnect();
        database_ = nullptr;
        delete dataHome_;
        dataHome_ = nullptr;
        delete folder_;
        folder_ = nullptr;
    }

    static Vaultra::IDatabase* Db() { return database_.Get(); }
    // Records belong to an object: its row is written beside the instance.
    static void AddObject(int serial, int cardCode = 0)
    {
        direct_->Execute("insert into Device(SN, Name, CardCode) values(" + std::to_string(serial) + ", 'object " +
                         std::to_string(serial) + "', " + std::to_string(cardCode) + ")");
    }

    // Integer tag `tag` of object `serial`: (time, value) pairs.
    static void AddInts(int serial, int tag, const std::vector<std::pair<const char*, int>>& values)
    {
        std::vector<CommonData::IntTag> tags;
        for (const auto& [time, value] : values) {
            CommonData::IntTag t;
            t.Time = At(time);
            t.Number = tag;
            t.Value = value;
            tags.push_back(t);
        }
        ASSERT_TRUE(database_->AddIntTagList(serial, tags));
    }

    // A variable of `descriptor` reading object `serial`, computed.
    static Common::InterfacePtr<VariableLibrary::Variable> Compute(const VariableDescriptor& descriptor, int serial)
    {
        Common::InterfacePtr<VariableLibrary::Variable> variable =
            VariableLibrary::createVariable(descriptor, database_.Get());
        if (variable) {
            variable->setSerial(serial);
            variable->recompute();
        }
        return variable;
    }

private:
    static inline TestSupport::TempFolder* folder_ = nullptr;
    static inline TestSupport::ScopedEnv* dataHome_ = nullptr;
    static inline TestSupport::DirectConnection* direct_ = nullptr;
    static inline Common::InterfacePtr<Vaultra::IDatabase> database_;
};

}  // namespace ReportTests

namespace ReportTests {

// Every point of a computed variable as (time, text shown), walked with the
// iteration the views use.
inline std::vector<std::pair<std::string, std::string>> Shown(VariableLibrary::Variable& variable)
{
    std::vector<std::pair<std::string, std::string>> points;
    variable.first();
    while (variable.next()) {
        CommonData::DateTime time;
        variable.currentTime(time);
        std::string text;
        variable.formatValue(text);
        points.emplace_back(Text(time), text);
    }
    return points;
}

using Points = std::vector<std::pair<std::string, std::string>>;

inline VariableDescriptor Source(int sourceType, int calcType, int valType, int param1 = 0, int param2 = 0)
{
    VariableDescriptor d;
    d.SourceType = sourceType;
    d.CalcType = calcType;
    d.ValType = valType;
    d.Param1 = param1;
    d.Param2 = param2;
    d.Visible = true;
    return d;
}

}  // namespace ReportTests
