/*
 * Writes a date's bytes from a table of digit pairs, after splitting the day count into year,
 * month and day. has_phys_floor has to be asked first: phys_floor_text treats a width other than 2
 * as the full date and relies on 11 bytes being enough.
 */
#include "bench/phys_floor.h"

#include <cstring>

#include "contract/formats.h"
#include "host/calendar.h"

namespace kvbench {

namespace {

inline kvhost::NarrowCivilDate split(double day) {
  int32_t t = static_cast<int32_t>(day);  // the benchmark's days are whole and in range
  // The cast cuts toward zero; this makes it a floor for negative fractions, so -0.5 becomes -1
  // and not 0.
  if (static_cast<double>(t) > day) --t;
  // Unsigned, so that one comparison tests both ends of the four-year range: a day before its
  // start wraps to a huge n and takes the general split.
  const uint32_t n = static_cast<uint32_t>(t) - static_cast<uint32_t>(kvhost::kFourYearFirstDay);
  if (n < kvhost::kFourYearDayCount) return kvhost::civil_from_days_four_year(n);
  return kvhost::civil_from_days_narrow(t);
}

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// One or two digits of v < 100 at p; answers the end.
inline uint8_t* small_number(uint8_t* p, int32_t v) {
  if (v < 10) {
    *p = static_cast<uint8_t>('0' + v);
    return p + 1;
  }
  std::memcpy(p, kPairs + 2 * v, 2);
  return p + 2;
}

}  // namespace

bool has_phys_floor(const BenchCase& c) {
  return c.format_index == kv::kHundfdd && (c.width == 2 || c.width == 11);
}

void phys_floor_text(const BenchCase& c, uint8_t separator, double day, uint8_t* out) {
  const kvhost::NarrowCivilDate d = split(day);
  if (c.width == 2) {
    std::memcpy(out, kPairs + 2 * d.day, 2);
    if (d.day < 10) out[0] = ' ';
    return;
  }
  // yyyy.m.d., the year as stars when it has five digits, right-aligned.
  uint8_t text[16];
  if (d.year > 9999) {
    std::memcpy(text, "****", 4);
  } else {
    std::memcpy(text, kPairs + 2 * (d.year / 100), 2);
    std::memcpy(text + 2, kPairs + 2 * (d.year % 100), 2);
  }
  uint8_t* p = text + 4;
  *p++ = separator;
  p = small_number(p, d.month);
  *p++ = separator;
  p = small_number(p, d.day);
  *p++ = separator;
  // From 9 bytes (1960.1.1.) to 11 (1960.12.31.), so at width 11 the unsigned w - length is 0 to 2
  // and cannot wrap.
  const size_t length = static_cast<size_t>(p - text);
  const size_t w = static_cast<size_t>(c.width);
  std::memset(out, ' ', w - length);
  std::memcpy(out + w - length, text, length);
}

}  // namespace kvbench
