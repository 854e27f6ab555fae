#pragma once
// A device's stored read position as tests look at it: the value, or -1 with
// a test failure when the database cannot read it.

#include <gtest/gtest.h>

#include "database/IDatabase.h"

namespace TestSupport {

inline int ReadPositionValue(Vaultra::IDatabase* db, bool (Vaultra::IDatabase::*get)(int, int&), int sn)
{
    int value = 0;
    if (!(db->*get)(sn, value)) {
        ADD_FAILURE() << "the stored position of device " << sn << " could not be read";
        return -1;
    }
    return value;
}

inline int StoredFramePtr(Vaultra::IDatabase* db, int sn)
{
    return ReadPositionValue(db, &Vaultra::IDatabase::GetFramePtr, sn);
}

inline int StoredRotationCount(Vaultra::IDatabase* db, int sn)
{
    return ReadPositionValue(db, &Vaultra::IDatabase::GetRotationCount, sn);
}

inline int StoredSessionID(Vaultra::IDatabase* db, int sn)
{
    return ReadPositionValue(db, &Vaultra::IDatabase::GetSessionID, sn);
}

}  // namespace TestSupport
