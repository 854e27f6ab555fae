#pragma once
// Features of a Modbus device without operations: obtaining one tells that the
// device passed the capability probe for its option.

#include "devices/DeviceOption.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

class LINKORA_API IModBusDeviceCloggedPipeline : public virtual Common::IRef, public virtual IDeviceOption {
protected:
    ~IModBusDeviceCloggedPipeline() = default;
};

class LINKORA_API IModBusDeviceGrainLevel : public virtual Common::IRef, public virtual IDeviceOption {
protected:
    ~IModBusDeviceGrainLevel() = default;
};

}  // namespace Linkora
