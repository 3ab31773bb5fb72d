// The values kestrvol show takes: dates, date-times and raw host values.
#ifndef KESTRVOL_CLI_VALUES_H
#define KESTRVOL_CLI_VALUES_H

#include <cstdint>
#include <string>

namespace kvcli {

// A value of show: a day count, a second count or a raw host value.
struct Value {
  enum Kind { kDate, kDateTime, kRaw } kind;
  std::string text;      // as given
  int64_t day = 0;       // date and date-time: the day count
  int64_t second = 0;    // date-time: whole seconds since day 0
  double fraction = 0;   // date-time: the fraction of a second
  int fraction_digits = 0;
  double raw = 0;        // raw
  double for_format(int format) const;  // the host value handed to a format
};
// Parses YYYY-MM-DD, YYYY-MM-DDTHH:MM:SS[.fff] or @NUMBER; throws UsageError.
Value parse_value(const std::string& text);

}  // namespace kvcli

#endif
