/*
 * Maps the GPRS interface onto integer, byte and text tags of the device, each operation being one
 * request under the device lock. Short texts are tagPage16 pages 4 to 6, and the long text is a
 * single tagPage64 page.
 */
#pragma once

#include "devices/IDeviceGPRS.h"
#include "devices/logger/DeviceFeature.h"

namespace Linkora {

class DeviceGPRSImpl : public virtual Common::RefImpl, public virtual IDeviceGPRS, private DeviceFeature {
public:
    explicit DeviceGPRSImpl(DeviceImpl* device) : DeviceFeature(device) {}

    int GetByteTag40() override { return Locked()->SignedByteOr(40, 0); }
    // Integer tags 80 to 82 fall back to -1, while tag 83 and byte tag 40 fall back to 0.
    int GetIntTag81() override { return Locked()->IntOr(81, -1); }
    int GetIntTag80() override { return Locked()->IntOr(80, -1); }
    void SetIntTag80(int value) override { Locked()->WriteInt(80, value); }
    std::string GetTextTag4() override { return Text(tagPage16, 4); }
    void SetTextTag4(const std::string& text) override { Locked()->WriteText(tagPage16, 4, text); }
    std::string GetTextTag5() override { return Text(tagPage16, 5); }
    void SetTextTag5(const std::string& text) override { Locked()->WriteText(tagPage16, 5, text); }
    std::string GetTextTag6() override { return Text(tagPage16, 6); }
    void SetTextTag6(const std::string& text) override { Locked()->WriteText(tagPage16, 6, text); }
    std::string GetLongText() override { return Text(tagPage64, kLongTextPage); }
    void SetLongText(const std::string& text) override { Locked()->WriteText(tagPage64, kLongTextPage, text); }
    int GetIntTag82() override { return Locked()->IntOr(82, -1); }
    int GetIntTag83() override { return Locked()->IntOr(83, 0); }
    void SetIntTag83(int value) override { Locked()->WriteInt(83, value); }

private:
    static const uint32_t kLongTextPage = 0x28000001;

    // The string starts empty, so it is returned empty if ReadText leaves it untouched. The lock
    // ends with the statement inside.
    std::string Text(TagType type, uint32_t number)
    {
        std::string text;
        Locked()->ReadText(type, number, text);
        return text;
    }
};

}  // namespace Linkora
