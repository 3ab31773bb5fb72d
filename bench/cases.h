// The rows of the benchmark table: each format of the bundled Hungarian data
// at the width of its shortest layout and at that of its longest (the
// date and time also with 2 and 6 decimals), with the text each peer writes
// for it. Shared by the benchmark and the instruction counter.
#ifndef KESTRVOL_BENCH_CASES_H
#define KESTRVOL_BENCH_CASES_H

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
  bool floor_target;       // to stay within 2.5 times the floor
  int instruction_target;  // the module's own instructions per call stay below this
};

extern const BenchCase kCases[];
extern const int kCaseCount;

}  // namespace kvbench

#endif
