// The rows of the benchmark table: each format of the bundled Hungarian data
// at the width of its shortest layout and at that of its longest (the
// date and time also with 2 and 6 decimals), with the text each peer writes
// for it. Shared by the benchmark, the plain timing loop (the Windows
// build's timing) and the instruction counter, so that their rows cannot
// drift apart.
#ifndef KESTRVOL_BENCH_CASES_H
#define KESTRVOL_BENCH_CASES_H

#include <string>

#include "bench/support.h"

namespace kvbench {

// The {fmt} call of a row (peers.cpp writes them out).
enum class FmtKind {
  kDay, kNumeric, kShortAbbrevDate, kAbbrevDate, kWeekdayNumber, kMonthAbbrev, kLongDate,
  kWeekdayAbbrev, kLongWeekdayDate, kMonth, kShortMonthYear, kMonthYear, kDateTime,
  kDateTimeDecimals, kWeekday,
};

struct BenchCase {
  const char* format;      // catalogue name
  int format_index;        // catalogue index
  int width;
  int decimals;
  bool seconds;            // the values are second counts
  const char* layout;      // what the module writes at this width
  const char* strftime;    // pattern; with decimals it ends before the seconds
  FmtKind fmt;
  const char* icu;         // ICU SimpleDateFormat pattern, locale "hu"
};

extern const BenchCase kCases[];
extern const int kCaseCount;

// The row's name in every program's output: "HUNDFDD/w11", and for the
// date and time "HUNDFDT/w30/d2".
std::string row_name(const BenchCase& c);
// The row's name with the set of values: the row's name for the realistic
// values, "/full" after it for the whole date range.
std::string row_label(const BenchCase& c, ValueSet set);
// The row's width column: "11", and for the date and time "30/2".
std::string row_width(const BenchCase& c);

// The number of values every program formats per round of a row.
constexpr int kValueCount = 1024;

}  // namespace kvbench

#endif
