// The archiver with connection type 1: the simulated logger's journal goes
// through the test web service (tests/servers/soap.sh) into its database. A
// program of its own: the archiver keeps its first connection for the life of
// the process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>

#include "database/DatabaseFactory.h"
#include "tests/archiver/ArchiverFixture.h"

namespace ArchiverTests {

namespace {

// Every file of the folder tree, concatenated.
std::string AllFiles(const std::string& folder)
{
    std::string all;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return all;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        all += entry->d_type == DT_DIR ? AllFiles(path) : TestSupport::ReadFile(path);
    }
    closedir(dir);
    return all;
}

}  // namespace

class ArchiverOverSOAP : public ArchiverTest {};

TEST_F(ArchiverOverSOAP, ArchivesTheJournalThroughTheWebService)
{
    const char* url = std::getenv("NORVATH_TEST_SOAP_URL");
    if (!url || !*url)
        GTEST_SKIP() << "NORVATH_TEST_SOAP_URL is not set (scripts/test.sh starts the test web service)";
    db_ = Vaultra::DatabaseFactory::CreateSOAPInstance(url);
    ASSERT_NE(db_.Get(), nullptr) << VaultraLog();
    db_->RemoveDevice(kSN);
    CommonData::Device object = Object();
    ASSERT_TRUE(db_->AddDevice(object)) << VaultraLog();

    DatabaseSettings settings;
    ASSERT_TRUE(archiver_->GetParams(settings));
    settings.connectionType = 1;
    settings.server = url;
    ASSERT_TRUE(archiver_->SetParams(settings));
    AddRing(64, 4);
    Write(5);
    ASSERT_TRUE(Archive()) << ArchiverLog() << VaultraLog();
    ASSERT_TRUE(Archive()) << ArchiverLog();

    std::vector<CommonData::IntTag> stored;
    Vaultra::IDatabase::Collisions collisions;
    ASSERT_TRUE(db_->GetIntTagList(kSN, 1, stored, nullptr, nullptr, false, collisions));
    Ints numbers;
    for (const CommonData::IntTag& tag : stored)
        numbers.push_back(tag.Value);
    EXPECT_EQ(numbers, Range(0, 5));
    EXPECT_EQ(db_->GetSessionID(kSN), DevicePosition().sessionID);
    EXPECT_EQ(db_->GetFramePtr(kSN), DevicePosition().framePtr);

    // The default password of the settings never reaches a log.
    EXPECT_EQ(AllFiles(folder_.Path()).find(settings.password), std::string::npos);
    db_->RemoveDevice(kSN);
}

}  // namespace ArchiverTests
