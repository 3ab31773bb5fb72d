// Proleptic Gregorian calendar on host day counts (day 0 = 1 January 1960).
//
// The conversions are Howard Hinnant's days_from_civil / civil_from_days,
// which count in 400-year eras of 146097 days and so need no loop over
// years. His day 0 is 1 January 1970; 1 January 1960 is 3653 days earlier.
// Exact for every year whose day count fits comfortably in 64 bits
// (|year| up to about 10^15).
#include "host/host.h"

namespace kvhost {
namespace {

constexpr int64_t kDaysPerEra = 146097;        // 400 Gregorian years
constexpr int64_t kEraShift = 719468;          // 0000-03-01 to 1970-01-01
constexpr int64_t kDaysFrom1960To1970 = 3653;  // 1960 and 1964 are leap years

int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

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

CivilDate civil_from_days(int64_t day_count) {
  const int64_t z = day_count - kDaysFrom1960To1970 + kEraShift;
  const int64_t era = floor_div(z, kDaysPerEra);
  const int64_t day_of_era = z - era * kDaysPerEra;  // 0 to 146096
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t shifted_month = (5 * day_of_year + 2) / 153;  // March = 0
  CivilDate date;
  date.day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  date.month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  date.year = year_of_era + era * 400 + (date.month <= 2 ? 1 : 0);
  return date;
}

int weekday_index(int64_t day_count) {
  // Day 3 (4 January 1960) is a Monday. Reduce first so that no value of
  // day_count can overflow.
  int64_t k = (day_count % 7 - 3) % 7;
  if (k < 0) k += 7;
  return static_cast<int>(k);
}

}  // namespace kvhost
