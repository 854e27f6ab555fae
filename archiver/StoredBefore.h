#pragma once
// Which of a run's records the database holds already, so that they are not
// stored a second time. Two kinds of record come again:
//  - a read of the whole ring reads what a journal started again left in the
//    flash past its write pointer (IDeviceJournal::GetOlderRecordCounts):
//    such a record that equals a stored one in every field, its time to the
//    second included, is that one, each stored row standing for one record;
//  - a run into a remote database whose outcome is unknown (UnsettledRuns.h)
//    may have left its records there without their position, as the last
//    rows of their kind; the next run reads them again, from the last
//    position known stored. Such a run's lists are known by their times,
//    length and fingerprint, and by the rows at their times before they were
//    sent: when the rows there now are those and one of the lists, the run's
//    records equal to those rows are that list's. Only after such a run:
//    elsewhere a record equal to the last one stored is a record written anew.
// The rows are read through the database's own readers, in the caller's
// transaction, and only at the records' own times (the older lap's, in
// stretches that leave out gaps of more than an hour; after an unknown
// outcome, from the time of the first records on): a run of new records
// costs nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/IDatabase.h"

namespace ArchiverService {

// What a run of unknown outcome sent of one group of records: a kind (its
// table), and of diesel records one engine. A service carries a list out
// whole or not at all: when the rows at its times are those that were there
// before it was sent (`before`, fingerprint `beforeHash`) and `count` more,
// fingerprint `hash`, it landed. The fingerprints add the records'
// own, in whatever order a service hands the rows back.
struct SentList {
    int run = 0;  // runs since the last answered commit are numbered on from 0
    int table = 0;
    int group = 0;
    size_t count = 0;
    uint64_t hash = 0;
    int64_t earliest = 0;  // the times of the records, in seconds
    int64_t latest = 0;
    size_t before = 0;
    uint64_t beforeHash = 0;
};

// Drops from `records`, a run's records of one kind (`table`) in the order
// read whose first `older` come from what the ring held past its write
// pointer, those the database holds already: of the older ones those equal to
// a stored row; of the others those equal to a row of a list that `unknown`
// (the lists of runs of unknown outcome since the last answered commit) says
// was sent and that the rows show landed. `dropped` gets how many, and
// `sending`, unless null, the lists of what is left, for `run`. False, with
// `records` as they were, when the rows to tell them by could not be read.
template <class Record>
bool DropStoredBefore(Vaultra::IDatabase* database, int sn, int table, std::vector<Record>& records, size_t older,
                      const std::vector<SentList>& unknown, int run, std::vector<SentList>* sending, size_t& dropped);

}  // namespace ArchiverService
