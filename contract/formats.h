// The nine formats in catalogue order with their names, and the ten layout
// routines numbered as the language data number them (number 0 of a
// format's parameter row). The module, the replacement host, the tool, the
// tests, the fuzzers and the benchmarks all take them from here.
#ifndef KESTRVOL_CONTRACT_FORMATS_H
#define KESTRVOL_CONTRACT_FORMATS_H

#include "contract/host_abi.h"

namespace kv {

enum Format : int {
  kHundfdd = 0,   // numeric date
  kHundfde = 1,   // date with month abbreviation; the date part of HUNDFDT
  kHundfdn = 2,   // weekday number
  kHundfwdx = 3,  // word date; row 3 carries the word-date settings
  kHundfwkx = 4,  // weekday and word date; row 4 carries the weekday-date settings
  kHundfmn = 5,   // month name
  kHundfmy = 6,   // month and year
  kHundfdt = 7,   // date and time
  kHundfdwn = 8,  // weekday name
};

enum Routine : int {
  kRoutineNumericYmd = 0,
  kRoutineMonthAbbrevDate = 1,
  kRoutineWeekdayNumber = 2,
  kRoutineWordDate = 3,
  kRoutineWeekdayWordDate = 4,
  kRoutineMonthName = 5,
  kRoutineMonthYear = 6,
  kRoutineDateTime = 7,
  kRoutineWeekdayName = 8,
  kRoutineNumericDmy = 9,
};

// The routines' names as the tool writes them, by number.
inline constexpr const char* kRoutineNames[kRoutineCount] = {
    "numeric year-month-day", "date with month abbreviation", "weekday number", "word date",
    "weekday and word date",  "month name",                   "month and year", "date and time",
    "weekday name",           "numeric day-month-year",
};

// A format's name as the catalogue record holds it: eight bytes, padded
// with blanks or zero bytes as the host expects for that name.
struct FormatName {
  char bytes[8];
};

inline constexpr FormatName kFormatNames[kFormatCount] = {
    {{'H', 'U', 'N', 'D', 'F', 'D', 'D', ' '}},
    {{'H', 'U', 'N', 'D', 'F', 'D', 'E', ' '}},
    {{'H', 'U', 'N', 'D', 'F', 'D', 'N', ' '}},
    {{'H', 'U', 'N', 'D', 'F', 'W', 'D', 'X'}},
    {{'H', 'U', 'N', 'D', 'F', 'W', 'K', 'X'}},
    {{'H', 'U', 'N', 'D', 'F', 'M', 'N', 0}},
    {{'H', 'U', 'N', 'D', 'F', 'M', 'Y', 0}},
    {{'H', 'U', 'N', 'D', 'F', 'D', 'T', 0}},
    {{'H', 'U', 'N', 'D', 'F', 'D', 'W', 'N'}},
};

// The length of a format's name without its padding (7 or 8).
constexpr int format_name_length(int format) {
  int n = 8;
  while (n > 0 && (kFormatNames[format].bytes[n - 1] == ' ' || kFormatNames[format].bytes[n - 1] == 0)) --n;
  return n;
}

}  // namespace kv

#endif
