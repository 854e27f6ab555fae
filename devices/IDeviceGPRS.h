#pragma once
// The GPRS settings of a logger: integers 80 to 83, byte 40, three texts of up
// to 16 bytes (pages 4 to 6) and one of up to 64 (page 0x28000001). The texts
// hold access-point names, user names and passwords: nothing here logs them.
// Reads give -1 (integer 83 and byte 40: 0; texts: empty) when the read fails
// or the tag is absent; writes report nothing (see the device's
// GetLastStatus). A longer text is cut to its page.

#include <string>

#include "devices/DeviceOption.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

class LINKORA_API IDeviceGPRS : public virtual Common::IRef, public virtual IDeviceOption {
public:
    // Taken as signed (255 is -1).
    virtual int GetByteTag40() = 0;
    virtual int GetIntTag81() = 0;
    virtual int GetIntTag80() = 0;
    virtual void SetIntTag80(int value) = 0;
    virtual std::string GetTextTag4() = 0;
    virtual void SetTextTag4(const std::string& text) = 0;
    virtual std::string GetTextTag5() = 0;
    virtual void SetTextTag5(const std::string& text) = 0;
    virtual std::string GetTextTag6() = 0;
    virtual void SetTextTag6(const std::string& text) = 0;
    virtual std::string GetLongText() = 0;
    virtual void SetLongText(const std::string& text) = 0;
    virtual int GetIntTag82() = 0;
    virtual int GetIntTag83() = 0;
    virtual void SetIntTag83(int value) = 0;

protected:
    ~IDeviceGPRS() = default;
};

}  // namespace Linkora
