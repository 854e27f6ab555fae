#pragma once
// How many records the last read of each list delivered, so that reading the
// same list again (a report read by its variables and then by its view, or
// opened once more) fills a vector of the right size at once: growing one
// step by step copies the records over and over and faults in fresh pages
// each time, a tenth of a large read.

#include <array>
#include <cstddef>

#include "common/CommonData.h"
#include "common/TableType.h"

namespace Vaultra {

class ReadSizeHints {
public:
    struct Query {
        enTableType table;
        int sn;
        int number;
        const CommonData::DateTime* begin;
        const CommonData::DateTime* end;
    };

    // The count of the last read of the same list, else 0.
    size_t Expected(const Query& query) const;
    void Remember(const Query& query, size_t count);

private:
    struct Entry {
        bool used = false;
        int sn = 0;
        int number = 0;
        bool hasBegin = false, hasEnd = false;
        CommonData::DateTime begin, end;
        size_t count = 0;
    };
    static bool Same(const Entry& entry, const Query& query);

    std::array<Entry, 16> entries_{};  // one per table: the last list read from it
};

}  // namespace Vaultra
