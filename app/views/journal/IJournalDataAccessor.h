#pragma once
// The reads a journal view needs, whatever holds the records.

#include <list>
#include <vector>

#include "common/CommonData.h"

class IJournalDataAccessor {
public:
    virtual ~IJournalDataAccessor() = default;

    virtual void GetGPSDataList(std::vector<CommonData::GPSData>& out) = 0;
    virtual void GetSysDataList(std::vector<CommonData::SysData>& out) = 0;
    virtual void GetDieselDataList(std::vector<CommonData::DieselData>& out, int number) = 0;
    // A negative number reads every tag.
    virtual void GetBitTagList(std::vector<CommonData::BitTag>& out, int number) = 0;
    virtual void GetByteTagList(std::vector<CommonData::ByteTag>& out, int number) = 0;
    virtual void GetIntTagList(std::vector<CommonData::IntTag>& out, int number) = 0;
    virtual void GetFloatTagList(std::vector<CommonData::FloatTag>& out, int number) = 0;
    virtual int GetFramePtr() = 0;
    virtual int GetSessionID() = 0;
    virtual int GetRotationCount() = 0;
    virtual bool GPSDataExist() = 0;
    virtual bool SysDataExist() = 0;
    virtual bool DieselDataExist(int number) = 0;
    virtual bool BitTagDataExist() = 0;
    virtual bool ByteTagDataExist() = 0;
    virtual bool IntTagDataExist() = 0;
    virtual bool FloatTagDataExist() = 0;
    virtual void GetDieselNumbers(std::list<unsigned char>& out) = 0;
};
