// The calendar of host day counts: proleptic Gregorian, day 0 = 1 January
// 1960 (a Friday). The host's date split, the tool's value parser and the
// tests count days with it.
#ifndef KESTRVOL_HOST_CALENDAR_H
#define KESTRVOL_HOST_CALENDAR_H

#include <cstdint>

namespace kvhost {

struct CivilDate {
  int64_t year;
  int month;  // 1 to 12
  int day;    // 1 to 31
};

// Howard Hinnant's count in 400-year eras of 146097 days, so no loop over
// years; exact for every year whose day count fits comfortably in 64 bits
// (|year| up to about 10^15).
int64_t days_from_civil(int64_t year, int month, int day);

// Neri and Schneider's branch-free form of the era count (inline: the
// host's date split runs it for every value): a shift makes every day of
// the supported span non-negative, then the century, the year of the
// century and the month fall out of multiplications and shifts, with no
// branch but the choice of January and February. The shift is a whole
// number of eras, so it changes the year by a multiple of 400 only; it
// covers day counts down to about -1.17e12 (|year| beyond 3 * 10^9).
// (146097 days in 400 years; host day 0 is 3653 days before 1 January 1970,
// which is day 719468 counted from 1 March of year 0.)
//
// Written once for the two widths below: Signed the day count and the year,
// Unsigned the type every step but one product runs in, kEras the shift.
template <typename Date, typename Signed, typename Unsigned, Unsigned kEras>
inline Date civil_from_days_in(Signed day_count) {
  const Unsigned n = static_cast<Unsigned>(day_count - 3653 + 719468) + kEras * Unsigned{146097};
  const Unsigned n1 = 4 * n + 3;
  const Unsigned century = n1 / 146097;
  const Unsigned n2 = (n1 % 146097) | 3;  // 4 * (day of the century) + 3
  const uint64_t p2 = uint64_t{2939745} * n2;
  const Unsigned year_of_century = static_cast<Unsigned>(p2 >> 32);
  const Unsigned day_of_year = static_cast<uint32_t>(p2) / 2939745 / 4;  // 1 March = 0
  const Unsigned n3 = 2141 * day_of_year + 197913;
  const bool january_or_february = day_of_year >= 306;
  Date date;
  date.year = static_cast<Signed>(100 * century + year_of_century) -
              static_cast<Signed>(400 * kEras) + (january_or_february ? 1 : 0);
  date.month = static_cast<int>(n3 >> 16) - (january_or_february ? 12 : 0);
  date.day = static_cast<int>((n3 & 0xffff) / 2141) + 1;
  return date;
}

inline CivilDate civil_from_days(int64_t day_count) {
  return civil_from_days_in<CivilDate, int64_t, uint64_t, 8000000>(day_count);
}

// Day counts whose magnitude is above this are refused by the host's split
// (host_date_to_ymd).
constexpr double kSplitLimit = 1099511627776.0;  // 2^40

// Day counts whose magnitude is below this take civil_from_days_narrow.
constexpr int32_t kNarrowDayLimit = 1 << 28;  // about 735000 years either way

// The same count in 32-bit integers, for |day_count| < kNarrowDayLimit (the
// host's split takes it for every day count of that size): a shift of 1840
// eras keeps 4 * n + 3 below 2^32, so every step is one 32-bit operation
// (the 32-bit build has no 64-bit division instruction and would call the
// compiler's library for each), and the one product that needs more than
// 32 bits is a 32 x 32 -> 64-bit multiplication. The same date as
// civil_from_days, which the host tests hold it to.
struct NarrowCivilDate {
  int32_t year;
  int32_t month;  // 1 to 12
  int32_t day;    // 1 to 31
};
inline NarrowCivilDate civil_from_days_narrow(int32_t day_count) {
  return civil_from_days_in<NarrowCivilDate, int32_t, uint32_t, 1840>(day_count);
}

// The span where every fourth year is a leap year and no other: 1 March
// 1900 (day -21855) to 28 February 2100 (day 51193), the two hundred years
// whose leap days are those of the years divisible by four. The
// host's split counts these days without the century step.
constexpr int32_t kFourYearFirstDay = -21855;
constexpr uint32_t kFourYearDayCount = 73049;  // 200 * 365 + 49

// Month and day of each day of a year counted from 1 March (0 to 365), by
// Neri and Schneider's product as in civil_from_days, made once when the
// program is compiled: bits 0 to 3 the month, 4 to 8 the day, bit 9 set for
// January and February, which belong to the next calendar year.
struct MarchDays {
  uint16_t entries[366];
};
constexpr MarchDays make_march_days() {
  MarchDays t{};
  for (uint32_t day_of_year = 0; day_of_year < 366; ++day_of_year) {
    const uint32_t n3 = 2141 * day_of_year + 197913;
    const uint32_t january_or_february = day_of_year >= 306 ? 1 : 0;
    const uint32_t month = (n3 >> 16) - 12 * january_or_february;
    const uint32_t day = (n3 & 0xffff) / 2141 + 1;
    t.entries[day_of_year] = static_cast<uint16_t>(month | day << 4 | january_or_february << 9);
  }
  return t;
}
inline constexpr MarchDays kMarchDays = make_march_days();

// The date of day kFourYearFirstDay + n, n < kFourYearDayCount, in 32-bit
// integers: the year of the span, counted from 1 March, falls out of
// (4n + 3) / 1461 and the day of that year out of the remainder, whose
// month and day kMarchDays holds. The same date as civil_from_days, which
// the host tests hold it to on every day of the span.
inline NarrowCivilDate civil_from_days_four_year(uint32_t n) {
  const uint32_t n1 = 4 * n + 3;
  const uint32_t year_of_span = n1 / 1461;
  const uint32_t day_of_year = (n1 - 1461 * year_of_span) / 4;  // 1 March = 0
  const uint32_t entry = kMarchDays.entries[day_of_year];
  NarrowCivilDate date;
  date.year = static_cast<int32_t>(1900 + year_of_span + (entry >> 9));
  date.month = static_cast<int32_t>(entry & 15);
  date.day = static_cast<int32_t>((entry >> 4) & 31);
  return date;
}

// Weekday index of a whole day count: 0 = Monday (day 3) ... 6 = Sunday.
int weekday_index(int64_t day_count);

}  // namespace kvhost

#endif
