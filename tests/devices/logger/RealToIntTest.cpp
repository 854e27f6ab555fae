// Reals from callers and from the device become the integers of tags one way
// in every feature: toward zero, held within int, NaN giving 0.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "devices/IDeviceGPS.h"
#include "devices/IDeviceRefueller.h"
#include "tests/devices/logger/FeatureTable.h"

namespace DeviceTests {
namespace {

// A refueller (type 6) with a GPS receiver (integer 6).
class RealToInt : public FeatureTest {
protected:
    RealToInt() : FeatureTest({Int(6, 0)}, 6) {}
};

TEST_F(RealToInt, SaturatesTowardZero)
{
    Linkora::IDeviceGPS* gps = Bind<Linkora::IDeviceGPS>(Linkora::optGPS);
    ASSERT_NE(gps, nullptr);
    InterfacePtr<Linkora::IDeviceOption> option(device_->GetOption(Linkora::optRefueller));
    auto* refueller = dynamic_cast<Linkora::IDeviceRefueller*>(option.Get());
    ASSERT_NE(refueller, nullptr);
    const struct {
        float real;
        int expected;
    } cases[] = {{3.0e9f, INT_MAX}, {-3.0e9f, INT_MIN}, {NAN, 0}, {12.9f, 12}, {-12.9f, -12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.real);
        SimDevice().SetReal(3, c.real);
        EXPECT_EQ(gps->GetFloat3AsInt(), c.expected);
        refueller->SetInt50(c.real);
        refueller->SetInt51(c.real);
        refueller->SetInt52(c.real);
        EXPECT_EQ(SimDevice().Int(50), c.expected);
        EXPECT_EQ(SimDevice().Int(51), c.expected);
        EXPECT_EQ(SimDevice().Int(52), c.expected);
    }
}

}  // namespace
}  // namespace DeviceTests
