// The values kestrvol show takes: dates, date-times, raw host values, the
// clock's now and today.
#ifndef KESTRVOL_CLI_COMMON_VALUES_H
#define KESTRVOL_CLI_COMMON_VALUES_H

#include <cstdint>
#include <string>

namespace kvcli {

// A value of show: a day count, a second count or a raw host value.
struct Value {
  enum Kind { kDate, kDateTime, kRaw } kind;
  std::string text;      // as given; for now and today with the time they stood for
  int64_t day = 0;       // date and date-time: the day count
  int64_t second = 0;    // date-time: whole seconds since day 0
  double fraction = 0;   // date-time: the fraction of a second
  int fraction_digits = 0;
  double raw = 0;        // raw
  double for_format(int format) const;  // the host value handed to a format
};

// Parses YYYY-MM-DD, YYYY-MM-DDTHH:MM:SS[.fff], @NUMBER, "now" (the
// machine's clock in UTC, to the second) or "today" (its UTC date); throws
// UsageError saying what is wrong. `previous` is the argument before it
// (empty for the first), so that a time of day given after its date as an
// argument of its own is named as such.
Value parse_value(const std::string& text, const std::string& previous);

// The date and time of a second count, "YYYY-MM-DDTHH:MM:SS".
std::string iso_date_time(int64_t second);
// The date of a day count, "YYYY-MM-DD".
std::string iso_date(int64_t day);

}  // namespace kvcli

#endif
