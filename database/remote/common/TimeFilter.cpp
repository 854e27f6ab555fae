#include "database/remote/common/TimeFilter.h"

namespace Vaultra {
namespace Remote {

TimeFilter MakeTimeFilter(const CommonData::DateTime* begin, const CommonData::DateTime* end)
{
    TimeFilter filter;
    if (!begin && !end)
        return filter;
    filter.use = true;
    filter.begin = begin ? *begin : CommonData::MakeDateTime(2000, 1, 1);
    filter.end = end ? *end : CommonData::MakeDateTime(2063, 12, 31, 23, 59, 59);
    return filter;
}

}  // namespace Remote
}  // namespace Vaultra
