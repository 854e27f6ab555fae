#pragma once

#include "devices/ILowLevelTag.h"
#include "devices/LinkoraApi.h"

namespace Linkora {

class LINKORA_API LowLevelTagFactory {
public:
    LowLevelTagFactory() = delete;

    // A new tag-protocol object over `stream` (null allowed) on every call, with
    // no reference taken: hold it in a Common::InterfacePtr. Each one appends a
    // closing and an opening line to LowLevelTag.log.
    static ILowLevelTag* CreateInstance(IDataStream* stream);
};

}  // namespace Linkora
