#include "tests/support/WithoutAccessOverride.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>

namespace TestSupport {

namespace {

// Capabilities are a thread's own: the raw calls change only this thread's.
bool Get(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool Set(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

const unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

}  // namespace

WithoutAccessOverride::WithoutAccessOverride()
{
    __user_cap_data_struct data[2] = {};
    if (!Get(data))
        throw std::runtime_error("cannot read the thread's capabilities");
    if ((data[0].effective & kOverrides) == 0)
        return;
    saved_[0] = data[0].effective;
    saved_[1] = data[1].effective;
    data[0].effective &= ~kOverrides;
    if (!Set(data))
        throw std::runtime_error("cannot drop the thread's capabilities");
    dropped_ = true;
}

WithoutAccessOverride::~WithoutAccessOverride()
{
    if (!dropped_)
        return;
    __user_cap_data_struct data[2] = {};
    if (Get(data)) {
        data[0].effective = saved_[0];
        data[1].effective = saved_[1];
        Set(data);
    }
}

}  // namespace TestSupport
