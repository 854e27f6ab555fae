#pragma once
// One month of one-second GPS and integer-tag records of one object (about
// 2.6 million rows each) in a local database, built on first use and kept
// (default: ./report-bench/month.fdb under the working folder, or the folder
// in $NORVATH_BENCH_FOLDER). The report benchmarks share it.

#include "common/CommonData.h"
#include "common/InterfacePtr.h"
#include "database/IDatabase.h"

namespace MonthDatabase {

const int kSerial = 1;
const int kCounterTag = 3;
const int kRows = 30 * 86400;

// The time of the first record.
CommonData::DateTime start();
// The connected database, built when it is not; null (and said why) when it
// cannot be opened.
Common::InterfacePtr<Vaultra::IDatabase> open();

}  // namespace MonthDatabase
