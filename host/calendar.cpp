// The calendar of host day counts (host/calendar.h). Hinnant's day 0 is
// 1 January 1970, 3653 days after host day 0.
#include "host/calendar.h"

#include "host/arithmetic.h"

namespace kvhost {
namespace {

constexpr int64_t kDaysPerEra = 146097;        // 400 Gregorian years
constexpr int64_t kEraShift = 719468;          // 0000-03-01 to 1970-01-01
constexpr int64_t kDaysFrom1960To1970 = 3653;  // 1960 and 1964 are leap years

}  // namespace

int64_t days_from_civil(int64_t year, int month, int day) {
  // Years start on 1 March, so that the leap day is the last day of a year.
  const int64_t y = month <= 2 ? year - 1 : year;
  const int64_t era = floor_div(y, 400);
  const int64_t year_of_era = y - era * 400;                        // 0 to 399
  const int64_t shifted_month = month > 2 ? month - 3 : month + 9;  // March = 0
  const int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
  const int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * kDaysPerEra + day_of_era - kEraShift + kDaysFrom1960To1970;
}

int weekday_index(int64_t day_count) {
  // Day 3 (4 January 1960) is a Monday. Reduce first so that no value of
  // day_count can overflow.
  int64_t k = (day_count % 7 - 3) % 7;
  if (k < 0) k += 7;
  return static_cast<int>(k);
}

}  // namespace kvhost
