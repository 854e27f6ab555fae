#pragma once
// For a test program of the program's database connection without a window:
// one temporary folder for its settings, user data and common data, folders
// in it for the services it starts, and its main.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <string>

#include "tests/support/TempFolder.h"

inline TestSupport::TempFolder& home()
{
    static TestSupport::TempFolder folder;
    return folder;
}

// A database server may enter it.
inline std::string subfolder(const std::string& name)
{
    chmod(home().Path().c_str(), 0755);
    const std::string path = home().File(name);
    mkdir(path.c_str(), 0755);
    return path;
}

inline int runConnectionTests(int argc, char** argv)
{
    TestSupport::ScopedEnv config("XDG_CONFIG_HOME", home().File("config").c_str());
    TestSupport::ScopedEnv data("XDG_DATA_HOME", home().File("data").c_str());
    TestSupport::ScopedEnv common("NORVATH_COMMON_DATA", home().File("common").c_str());
    // No secret store: the password stays in the settings file.
    TestSupport::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
