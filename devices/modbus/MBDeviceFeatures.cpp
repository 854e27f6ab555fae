/*
 * Maps one option bit to a new feature object bound to a Modbus device. Fuel-flow and tachometer
 * features come from their own classes. The clogged-pipeline and grain-level features are markers
 * that only keep the device alive through MBDeviceFeature.
 */
#include "devices/modbus/MBDeviceFeatures.h"

#include "devices/IModBusDeviceMarkers.h"
#include "devices/modbus/MBDeviceFuelFlowImpl.h"
#include "devices/modbus/MBDeviceTachometerImpl.h"

namespace Linkora {

namespace {

// The markers hold their device like every feature, and do nothing else.
class MBDeviceCloggedPipelineImpl : public virtual Common::RefImpl,
                                    public virtual IModBusDeviceCloggedPipeline,
                                    private MBDeviceFeature {
public:
    explicit MBDeviceCloggedPipelineImpl(MBDeviceImpl* device) : MBDeviceFeature(device) {}
};

class MBDeviceGrainLevelImpl : public virtual Common::RefImpl,
                               public virtual IModBusDeviceGrainLevel,
                               private MBDeviceFeature {
public:
    explicit MBDeviceGrainLevelImpl(MBDeviceImpl* device) : MBDeviceFeature(device) {}
};

}  // namespace

IDeviceOption* CreateModBusFeature(MBDeviceImpl* device, unsigned option)
{
    // Matches exact values only, so a combined mask such as optFlowmeter | optTachometer falls to
    // default and gives null.
    switch (option) {
    case optFlowmeter: return new MBDeviceFuelFlowImpl(device);
    case optTachometer: return new MBDeviceTachometerImpl(device);
    case optCloggedPipeline: return new MBDeviceCloggedPipelineImpl(device);
    case optGrainLevel: return new MBDeviceGrainLevelImpl(device);
    default: return nullptr;
    }
}

}  // namespace Linkora
