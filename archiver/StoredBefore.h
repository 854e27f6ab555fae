#pragma once
// Which of a run's records the database holds already, so that they are not
// stored a second time. Two kinds of record come again:
//  - a read of the whole ring reads what a journal started again left in the
//    flash past its write pointer (IDeviceJournal::GetOlderRecordCounts):
//    such a record that equals a stored one in every field, its time to the
//    second included, is that one, each stored row standing for one record;
//  - a run into a remote database whose outcome is unknown (UnsettledRuns.h)
//    may have left its records there without their position, as the last
//    rows of their kind; the next run reads them again first, from the last
//    position known stored: the run's first records of a kind that repeat, in
//    order, the last rows stored of that kind, ending at the very last, are
//    those, no more than such runs sent. Only after such a run: elsewhere a
//    record equal to the last one stored is a record written anew.
// The rows are read through the database's own readers, in the caller's
// transaction, and only at the records' own times (the older lap's, in
// stretches that leave out gaps of more than an hour; after an unknown
// outcome, from the time of the first records on): a run of new records
// costs nothing.

#include <cstddef>
#include <vector>

#include "database/IDatabase.h"

namespace ArchiverService {

// Drops from `records`, a run's records of one kind in the order read whose
// first `older` come from what the ring held past its write pointer, those
// the database holds already; of the others, at most `repeatedAtMost` (what
// runs of unknown outcome sent of the kind, 0 after a known one) may be
// found stored. `dropped` gets how many. False, with `records` as they were,
// when the rows to tell them by could not be read.
template <class Record>
bool DropStoredBefore(Vaultra::IDatabase* database, int sn, std::vector<Record>& records, size_t older,
                      size_t repeatedAtMost, size_t& dropped);

}  // namespace ArchiverService
