/*
 * A per-table memory of the last list read. Expected gives a count only when the query matches the
 * stored entry for its table, and Remember overwrites that entry, so each table holds just one
 * list at a time.
 */
#include "database/local/ReadSizeHints.h"

namespace Vaultra {

bool ReadSizeHints::Same(const Entry& entry, const Query& query)
{
    // A query with no begin matches only an entry stored with no begin; the stored begin and end
    // values are compared only when the query has them.
    return entry.used && entry.sn == query.sn && entry.number == query.number &&
           entry.hasBegin == (query.begin != nullptr) && entry.hasEnd == (query.end != nullptr) &&
           (!query.begin || entry.begin == *query.begin) && (!query.end || entry.end == *query.end);
}

size_t ReadSizeHints::Expected(const Query& query) const
{
    const size_t slot = size_t(query.table);
    // A table value past the 16 slots gets no hint, so the reserve is 0.
    if (slot >= entries_.size() || !Same(entries_[slot], query))
        return 0;
    return entries_[slot].count;
}

void ReadSizeHints::Remember(const Query& query, size_t count)
{
    // A table with no slot is not remembered; later reads of it get 0.
    const size_t slot = size_t(query.table);
    if (slot >= entries_.size())
        return;
    Entry& entry = entries_[slot];
    entry.used = true;
    entry.sn = query.sn;
    entry.number = query.number;
    entry.hasBegin = query.begin != nullptr;
    entry.hasEnd = query.end != nullptr;
    // A bound the query lacks leaves the old stored value in place; hasBegin and hasEnd make Same
    // ignore it.
    if (query.begin)
        entry.begin = *query.begin;
    if (query.end)
        entry.end = *query.end;
    entry.count = count;
}

}  // namespace Vaultra
