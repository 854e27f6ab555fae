#include "tests/archiver/ArchiverRemoteTest.h"

#include <dirent.h>

#include <algorithm>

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

void ArchiverRemoteTest::ArchiveTwiceThrough(int connectionType, const std::string& server, int port)
{
    ASSERT_NE(db_.Get(), nullptr) << VaultraLog();
    db_->RemoveDevice(kSN);
    ASSERT_TRUE(db_->AddDevice(Object())) << VaultraLog();
    UseService(connectionType, server, port);
    DatabaseSettings settings;
    ASSERT_TRUE(archiver_->GetParams(settings));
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

void ArchiverRemoteTest::UseService(int connectionType, const std::string& server, int port)
{
    DatabaseSettings settings;
    ASSERT_TRUE(archiver_->GetParams(settings));
    settings.connectionType = connectionType;
    settings.server = server;
    settings.port = port;
    ASSERT_TRUE(archiver_->SetParams(settings));
}

void ArchiverRemoteTest::ExpectAFailedTransactionToKeepEverything(int sn, const char* archiverError, int connectionType,
                                                                  const std::string& server, int port)
{
    ASSERT_NE(db_.Get(), nullptr) << VaultraLog();
    db_->RemoveDevice(sn);
    ASSERT_TRUE(db_->AddDevice(Object(sn))) << VaultraLog();
    UseService(connectionType, server, port);
    AddRing(64, 4, sn);
    Write(5, sn);

    EXPECT_FALSE(Archive(true, sn)) << ArchiverLog();
    EXPECT_TRUE(Logged(archiverError)) << ArchiverLog();
    std::vector<CommonData::IntTag> stored;
    Vaultra::IDatabase::Collisions collisions;
    ASSERT_TRUE(db_->GetIntTagList(sn, 1, stored, nullptr, nullptr, false, collisions));
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(db_->GetFramePtr(sn), 0);
    EXPECT_EQ(db_->GetSessionID(sn), 0);
    Strings requests = logger_.Requests();
    EXPECT_EQ(std::find(requests.begin(), requests.end(), "W byte 4 1"), requests.end()) << "the logger was cleared";
    db_->RemoveDevice(sn);
}

}  // namespace ArchiverTests
