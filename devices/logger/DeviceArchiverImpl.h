#pragma once

#include "devices/IDeviceArchiver.h"
#include "devices/logger/DeviceFeature.h"

namespace Linkora {

class DeviceArchiverImpl : public virtual Common::RefImpl, public virtual IDeviceArchiver, private DeviceFeature {
public:
    explicit DeviceArchiverImpl(DeviceImpl* device) : DeviceFeature(device) {}

    uint8_t GetArchiveCode() override;
    int GetArchiveValue70() override;
    int GetArchiveValue71() override;
    void SetArchiveValue71(int value) override;
    bool GetEntry(int index, ArchiveEntry& entry) override;
    bool SetEntry(int index, const ArchiveEntry& entry) override;
};

}  // namespace Linkora
