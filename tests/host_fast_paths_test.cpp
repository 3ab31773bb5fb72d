// The replacement host writes the seconds and splits times without printf,
// fmod and floor for the values the layouts hand it. These tests hold those
// fast paths to the library functions bit for bit, on a large fixed set of
// values: ties, values next to ties, fractions, signs, zeros and both ends
// of the ranges the fast paths take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host/arithmetic.h"
#include "host/calendar.h"
#include "host/host.h"
#include "host/number_text.h"
#include "contract/date_range.h"

namespace {

using kvhost::Host;

using kvhost::service;

// A fixed pseudo-random sequence (64-bit LCG), so that every run checks the
// same values.
struct Sequence {
  uint64_t state = 0x2545f4914f6cdd1dull;
  uint64_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 11;
  }
  double unit() { return static_cast<double>(next()) / 9007199254740992.0; }  // [0, 1)
};

std::vector<double> number_values() {
  std::vector<double> v = {0.0, -0.0, 0.5, 1.5, 2.5, -0.5, -2.5, 0.125, 0.375, 0.0625, 59.5,
                           59.995, 59.994999, 59.9996, 0.004, 0.005, -0.004, 1e-300, -1e-300,
                           4.9e-324, 2147483647.0, 2147483647.5, -2147483647.75,
                           2147483648.0, 1e10, 1e300, 123456.789, 86399.9999995};
  Sequence s;
  for (int i = 0; i < 20000; ++i) v.push_back(s.unit() * 61.0);            // seconds
  for (int i = 0; i < 5000; ++i) v.push_back((s.unit() - 0.5) * 4e9);      // around 2^31
  for (int i = 0; i < 5000; ++i) v.push_back(std::ldexp(s.unit(), -30));   // tiny
  // Every scale of the binary point the fixed-point writer shifts by, from
  // 2^30 down to below 2^-84, where every fraction rounds to zero.
  for (int e = -100; e <= 31; ++e) {
    for (int i = 0; i < 60; ++i) v.push_back(std::ldexp(1.0 + s.unit(), e - 1));
  }
  // Both sides of 2^31, where the writer hands over to printf.
  for (double edge : {2147483648.0, 2147483647.0, 2147483647.5}) {
    v.push_back(std::nextafter(edge, 0.0));
    v.push_back(std::nextafter(edge, 1e300));
  }
  // Whole numbers and halves for no decimals: ties to the even number.
  for (int i = 0; i < 5000; ++i) v.push_back(static_cast<double>(s.next() % 4000000000u) / 2.0);
  // Exact ties at 0 to 9 decimals: k / 2^n for small n.
  for (int i = 0; i < 5000; ++i) {
    const int n = 1 + static_cast<int>(s.next() % 12);
    v.push_back(static_cast<double>(s.next() % 100000) / static_cast<double>(1 << n));
  }
  // One unit of the last place on either side of decimal half-way points.
  for (int i = 0; i < 5000; ++i) {
    const int d = static_cast<int>(s.next() % 7);
    const double half = (static_cast<double>(s.next() % 6000000) + 0.5) / std::pow(10.0, d);
    v.push_back(std::nextafter(half, 0.0));
    v.push_back(half);
    v.push_back(std::nextafter(half, 1e9));
  }
  const size_t count = v.size();
  for (size_t i = 0; i < count; ++i) v.push_back(-v[i]);
  return v;
}

// What the host wrote before its fast path: printf's text right-aligned in
// exactly width bytes, stars when it is longer.
std::string printf_field(double value, int width, int decimals) {
  char text[400];
  const int n = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  if (n < 0 || n > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width - n), ' ') + std::string(text, static_cast<size_t>(n));
}

TEST(HostFastPaths, FormatNumberWritesWhatPrintfWrites) {
  Host host;
  auto format_number = service<kv::HostFormatNumberFn>(host, kv::kHostFormatNumber);
  const std::vector<double> values = number_values();
  int mismatches = 0;
  for (int decimals = -1; decimals <= 11; ++decimals) {
    for (double value : values) {
      const int width = decimals > 0 ? decimals + 12 : 13;
      // The seconds' own widths too: 2 places without decimals, where the
      // writer has a path of its own, and the narrower fields.
      for (int w : {width, 4, 3, 2, 1}) {
        uint8_t field[64];
        std::memset(field, '#', sizeof field);
        double cell = value;
        kv::FormatRequest r{};
        r.width = w;
        r.decimals = decimals;
        r.value = &cell;
        r.output = field;
        format_number(&r);
        const std::string got(reinterpret_cast<char*>(field), static_cast<size_t>(w));
        const std::string want = printf_field(value, w, decimals < 0 ? 6 : decimals);
        if (got != want && ++mismatches <= 10)
          ADD_FAILURE() << "value " << std::hexfloat << value << " decimals " << decimals
                        << " width " << w << ": [" << got << "] instead of [" << want << "]";
        EXPECT_EQ(field[w], '#');
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

std::vector<double> time_values() {
  std::vector<double> v = {0.0, -0.0, 59.999999, 60.0, 3599.9999999, 3600.0, 86399.75, 86400.0,
                           4503599627370495.5, 4503599627370496.0, 9.5e15, 1e300, -1.0, -0.25,
                           -1e-20, 1e-300, 4.9e-324, 2147483648.0, 2147483647.0,
                           2147483647.5, 4294967296.0, 2147483648.5};
  // Both sides of 2^31 and 2^52, where the services change from 32-bit to
  // 64-bit integers and from those to the library.
  for (double edge : {2147483648.0, 4503599627370496.0}) {
    double below = edge;
    double above = edge;
    for (int i = 0; i < 50; ++i) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, 1e300);
      v.push_back(below);
      v.push_back(above);
    }
  }
  // Both sides of every power of two from 1 to 2^21, where the 32-bit
  // build's day-count entries read the whole part from the high word's
  // mantissa by a shift that changes with the exponent (1 to 2^20).
  for (double edge = 1.0; edge <= 2097152.0; edge *= 2) {
    v.push_back(edge);
    v.push_back(std::nextafter(edge, 0.0));
    v.push_back(std::nextafter(edge, 1e300));
    v.push_back(edge + 0.5);
  }
  // Second counts whose day or hour is near 2^31, where the 32-bit build's
  // entries for those two services leave their 32-bit floor.
  for (double seconds : {86400.0, 3600.0}) {
    for (double whole : {2147483648.0, 2147483647.0, 1.0}) {
      v.push_back(whole * seconds);
      v.push_back(std::nextafter(whole * seconds, 0.0));
      v.push_back(std::nextafter(whole * seconds, 1e300));
    }
  }
  Sequence s;
  for (int i = 0; i < 20000; ++i) v.push_back(s.unit() * 86400.0);
  for (int i = 0; i < 5000; ++i) v.push_back(std::floor(s.unit() * 86400.0));
  for (int i = 0; i < 5000; ++i) v.push_back(s.unit() * 1e12);
  for (int i = 0; i < 5000; ++i) v.push_back((s.unit() - 0.5) * 1e7);
  return v;
}

double reference_floor_mod(double s, double m) {
  double r = std::fmod(s, m);
  if (r < 0) {
    r += m;
    if (r >= m) r = std::nextafter(m, 0.0);
  }
  return r + 0.0;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(HostFastPaths, TimeAndDayServicesAgreeWithFloorTruncAndFmod) {
  Host host;
  auto hour = service<kv::HostDoubleFn>(host, kv::kHostHour);
  auto minute = service<kv::HostDoubleFn>(host, kv::kHostMinute);
  auto second = service<kv::HostDoubleFn>(host, kv::kHostSecond);
  auto date_part = service<kv::HostDoubleFn>(host, kv::kHostDatePart);
  auto datetime_date = service<kv::HostDoubleFn>(host, kv::kHostDatetimeDate);
  int mismatches = 0;
  auto check = [&mismatches](const char* what, double value, double got, double want) {
    if (!same_bits(got, want) && ++mismatches <= 10)
      ADD_FAILURE() << what << "(" << std::hexfloat << value << ") = " << got << " instead of "
                    << want;
  };
  for (double v : time_values()) {
    for (double s : {v, -v}) {
      check("hour", s, hour(s), std::floor(s / 3600.0));
      check("minute", s, minute(s), std::floor(reference_floor_mod(s, 3600.0) / 60.0));
      check("second", s, second(s), reference_floor_mod(s, 60.0));
      check("date_part", s, date_part(s), std::trunc(s));
      check("datetime_date", s, datetime_date(s), std::floor(s / 86400.0));
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_TRUE(std::isnan(date_part(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(date_part(-std::numeric_limits<double>::infinity()),
            -std::numeric_limits<double>::infinity());
}

// The 32-bit civil-from-days against the 64-bit one: every day of the
// supported range and a spread over all of its own span, up to both edges.
TEST(HostFastPaths, NarrowCivilFromDaysIsTheWideOne) {
  std::vector<int32_t> days;
  for (int32_t d = static_cast<int32_t>(kv::kFirstDay) - 800;
       d <= static_cast<int32_t>(kv::kLastDay) + 800; ++d) {
    days.push_back(d);
  }
  Sequence s;
  for (int i = 0; i < 200000; ++i) {
    days.push_back(static_cast<int32_t>(s.next() % (2u * kvhost::kNarrowDayLimit - 1)) -
                   (kvhost::kNarrowDayLimit - 1));
  }
  for (int32_t k = 0; k < 1000; ++k) {
    days.push_back(kvhost::kNarrowDayLimit - 1 - k);
    days.push_back(-(kvhost::kNarrowDayLimit - 1) + k);
  }
  int mismatches = 0;
  for (int32_t d : days) {
    const kvhost::NarrowCivilDate got = kvhost::civil_from_days_narrow(d);
    const kvhost::CivilDate want = kvhost::civil_from_days(d);
    if ((got.year != want.year || got.month != want.month || got.day != want.day) &&
        ++mismatches <= 10) {
      ADD_FAILURE() << "day " << d << ": " << got.year << "-" << got.month << "-" << got.day
                    << " instead of " << want.year << "-" << want.month << "-" << want.day;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The count without centuries on every day of its span, and the split
// service on both sides of each end of the span, where it changes from that
// count to the 32-bit era count.
TEST(HostFastPaths, FourYearSpanIsTheWideCount) {
  int mismatches = 0;
  for (uint32_t n = 0; n < kvhost::kFourYearDayCount; ++n) {
    const kvhost::NarrowCivilDate got = kvhost::civil_from_days_four_year(n);
    const kvhost::CivilDate want = kvhost::civil_from_days(kvhost::kFourYearFirstDay + int64_t{n});
    if ((got.year != want.year || got.month != want.month || got.day != want.day) &&
        ++mismatches <= 10) {
      ADD_FAILURE() << "day " << kvhost::kFourYearFirstDay + int64_t{n} << ": " << got.year << "-"
                    << got.month << "-" << got.day << " instead of " << want.year << "-"
                    << want.month << "-" << want.day;
    }
  }
  EXPECT_EQ(mismatches, 0);
  // The span is 1 March 1900 to 28 February 2100.
  EXPECT_EQ(kvhost::days_from_civil(1900, 3, 1), kvhost::kFourYearFirstDay);
  EXPECT_EQ(kvhost::days_from_civil(2100, 3, 1),
            kvhost::kFourYearFirstDay + int64_t{kvhost::kFourYearDayCount});

  Host host;
  auto date_to_ymd = service<kv::HostDateToYmdFn>(host, kv::kHostDateToYmd);
  const double first = kvhost::kFourYearFirstDay;
  const double end = first + kvhost::kFourYearDayCount;
  // The service's own quick path on every day of the span, whole and with a
  // fraction.
  for (uint32_t n = 0; n < kvhost::kFourYearDayCount; ++n) {
    const kvhost::CivilDate want = kvhost::civil_from_days(kvhost::kFourYearFirstDay + int64_t{n});
    for (double v : {first + n, first + n + 0.75}) {
      double year = -1, month = -1, day = -1;
      ASSERT_EQ(date_to_ymd(&year, &month, &day, v), 0) << v;
      if ((year != static_cast<double>(want.year) || month != want.month || day != want.day) &&
          ++mismatches <= 10) {
        ADD_FAILURE() << "split of " << v << ": " << year << "-" << month << "-" << day;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  for (double edge : {first, end}) {
    for (double v : {edge - 2.0, edge - 1.0, edge - 0.5, std::nextafter(edge, -1e9), edge,
                     std::nextafter(edge, 1e9), edge + 0.5, edge + 1.0}) {
      double year = -1, month = -1, day = -1;
      ASSERT_EQ(date_to_ymd(&year, &month, &day, v), 0) << std::hexfloat << v;
      const kvhost::CivilDate want = kvhost::civil_from_days(static_cast<int64_t>(std::floor(v)));
      EXPECT_EQ(year, static_cast<double>(want.year)) << std::hexfloat << v;
      EXPECT_EQ(month, want.month) << std::hexfloat << v;
      EXPECT_EQ(day, want.day) << std::hexfloat << v;
    }
  }
}

// The split service takes the 32-bit count below 2^28 days and the 64-bit
// one above: both give the date of the floor of the day count.
TEST(HostFastPaths, DateSplitAgreesWithTheWideCount) {
  Host host;
  auto date_to_ymd = service<kv::HostDateToYmdFn>(host, kv::kHostDateToYmd);
  std::vector<double> values = {0.0, -0.0, -0.5, 0.5, -1.0, 1e-300, -1e-300, -4.9e-324,
                                kv::kFirstDay, kv::kLastDay, kvhost::kSplitLimit, -kvhost::kSplitLimit};
  const double limit = kvhost::kNarrowDayLimit;
  for (double edge : {limit, -limit}) {
    double below = edge;
    double above = edge;
    for (int i = 0; i < 40; ++i) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, edge * 4);
      values.push_back(below);
      values.push_back(above);
    }
    values.push_back(edge - 0.5);
    values.push_back(edge + 0.5);
  }
  // Both sides of every power of two from 1 to 2^21 (the 32-bit build's
  // entry reads the whole part from the high word below 2^20), either sign.
  for (double edge = 1.0; edge <= 2097152.0; edge *= 2) {
    for (double e : {edge, -edge}) {
      values.push_back(e);
      values.push_back(std::nextafter(e, 0.0));
      values.push_back(std::nextafter(e, e * 2));
      values.push_back(e + 0.5);
      values.push_back(e - 0.5);
    }
  }
  Sequence s;
  for (int i = 0; i < 50000; ++i) values.push_back((s.unit() - 0.5) * 2.0 * limit);
  // Within the split's limit of 2^40 days.
  for (int i = 0; i < 20000; ++i) values.push_back((s.unit() - 0.5) * 2.19e12);
  for (int i = 0; i < 20000; ++i) values.push_back((s.unit() - 0.5) * 2e7);
  int mismatches = 0;
  for (double v : values) {
    double year = -1, month = -1, day = -1;
    ASSERT_EQ(date_to_ymd(&year, &month, &day, v), 0) << std::hexfloat << v;
    const kvhost::CivilDate want = kvhost::civil_from_days(static_cast<int64_t>(std::floor(v)));
    if ((year != static_cast<double>(want.year) || month != want.month || day != want.day) &&
        ++mismatches <= 10) {
      ADD_FAILURE() << "day count " << std::hexfloat << v << std::defaultfloat << ": " << year
                    << "-" << month << "-" << day << " instead of " << want.year << "-"
                    << want.month << "-" << want.day;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The fixed-point writer on its own: its text for every value it takes is
// printf's, and it leaves to printf what it does not take.
TEST(HostFastPaths, FixedTextIsPrintfsText) {
  const std::vector<double> values = number_values();
  int mismatches = 0;
  for (int decimals = -1; decimals <= 10; ++decimals) {
    for (double value : values) {
      char text[32];
      int length = -1;
      const bool taken = kvhost::fixed_text(value, decimals, text, &length);
      EXPECT_EQ(taken, decimals >= 0 && decimals <= 9 && std::fabs(value) < 2147483648.0);
      if (!taken) continue;
      char want[400];
      const int n = std::snprintf(want, sizeof want, "%.*f", decimals, value);
      if ((n != length || std::memcmp(text, want, static_cast<size_t>(n)) != 0) &&
          ++mismatches <= 10) {
        ADD_FAILURE() << "value " << std::hexfloat << value << " decimals " << decimals << ": ["
                      << std::string(text, static_cast<size_t>(length > 0 ? length : 0))
                      << "] instead of [" << want << "]";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
