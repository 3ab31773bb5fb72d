// The host's number text (host/number_text.h).
//
// The seconds of every date-and-time value come through here, so the usual
// case (|value| below 2^31, 0 to 9 decimals) is written without printf, in
// exact integer arithmetic that rounds as printf does in the default
// rounding mode: the binary value to the nearest unit of the last decimal,
// an exact tie to the even unit. The sign is written whenever the value's
// sign bit is set, so -0.0 and values that round to zero keep their "-".
// The arithmetic is in 32- and 64-bit words only (no 128-bit integers, no
// 64-bit division), so that both builds take the same path.
#include "host/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/arithmetic.h"
#include "host/double_bits.h"

namespace kvhost {
namespace {

#ifdef __MINGW32__
// The C99 printf of MinGW, so that Windows writes the same bytes as glibc.
#define KV_SNPRINTF __mingw_snprintf
#else
#define KV_SNPRINTF std::snprintf
#endif

const uint32_t kPowers[10] = {1,      10,      100,      1000,      10000,
                              100000, 1000000, 10000000, 100000000, 1000000000};

// A product of up to 128 bits in two words.
struct Wide {
  uint64_t high;
  uint64_t low;
};

// f * p for f < 2^53 and p < 2^32, from 32 x 32 -> 64-bit products.
inline Wide multiply(uint64_t f, uint32_t p) {
  const uint64_t low_part = static_cast<uint64_t>(static_cast<uint32_t>(f)) * p;
  const uint64_t high_part = static_cast<uint64_t>(static_cast<uint32_t>(f >> 32)) * p;
  Wide w;
  w.low = low_part + (high_part << 32);
  w.high = (high_part >> 32) + (w.low < low_part ? 1 : 0);
  return w;
}

// Bit k of w, and whether any bit below k is set (0 < k < 128).
inline unsigned bit_of(const Wide& w, int k) {
  return static_cast<unsigned>((k < 64 ? w.low >> k : w.high >> (k - 64)) & 1);
}
inline bool any_below(const Wide& w, int k) {
  if (k < 64) return (w.low & ((uint64_t{1} << k) - 1)) != 0;
  return w.low != 0 || (w.high & ((uint64_t{1} << (k - 64)) - 1)) != 0;
}
// w >> k for 0 < k < 128, known to be below 2^32.
inline uint32_t shifted(const Wide& w, int k) {
  if (k < 64) return static_cast<uint32_t>((w.low >> k) | (w.high << (64 - k)));
  return static_cast<uint32_t>(w.high >> (k - 64));
}

// Writes the digits of v backwards, ending at end; answers the new start.
inline char* digits_back(char* end, uint32_t v) {
  do {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return end;
}

}  // namespace

bool fixed_text(double value, int32_t decimals, char* text, int* length) {
  if (decimals < 0 || decimals > 9 || !(abs_of(value) < 2147483648.0)) return false;
  const uint64_t bits = bits_of(value);
  const bool negative = (bits >> 63) != 0;
  uint32_t whole;
  uint32_t fraction = 0;  // in units of the last decimal
  if (decimals == 0) {
    // No decimals: the value rounded to a whole number, a tie to the even
    // one; the truncation and the rest are exact below 2^31.
    const double magnitude = abs_of(value);
    whole = static_cast<uint32_t>(static_cast<int32_t>(magnitude));
    const double rest = magnitude - static_cast<double>(static_cast<int32_t>(whole));
    if (rest > 0.5 || (rest == 0.5 && (whole & 1) != 0)) ++whole;
  } else {
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    int shift = 1074;  // value = mantissa * 2^-shift
    if (biased != 0) {
      mantissa |= uint64_t{1} << 52;
      shift = 1075 - biased;  // at least 22, as |value| < 2^31
    }
    // The whole part, and the bits below the binary point.
    whole = shift < 64 ? static_cast<uint32_t>(mantissa >> shift) : 0;
    const uint64_t below = shift < 64 ? mantissa & ((uint64_t{1} << shift) - 1) : mantissa;
    const uint32_t unit = kPowers[decimals];
    // below * 10^decimals < 2^83: from 2^-84 on, the fraction is less than
    // half a unit and rounds to 0.
    if (shift < 84) {
      const Wide scaled = multiply(below, unit);
      fraction = shifted(scaled, shift);
      // Rounding: more than half a unit up; exactly half up to the even
      // unit (the whole part counts in units of 10^decimals, even, so the
      // parity is the fraction's).
      if (bit_of(scaled, shift - 1) != 0 && (any_below(scaled, shift - 1) || (fraction & 1) != 0)) {
        ++fraction;
      }
      if (fraction == unit) {
        fraction = 0;
        ++whole;
      }
    }
  }
  char digits[32];
  char* const end = digits + sizeof digits;
  char* start = end;
  if (decimals > 0) {
    for (int i = 0; i < decimals; ++i) {
      *--start = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    *--start = '.';
  }
  start = digits_back(start, whole);
  if (negative) *--start = '-';
  const int n = static_cast<int>(end - start);
  std::memcpy(text, start, static_cast<size_t>(n));
  *length = n;
  return true;
}

void write_number(uint8_t* output, int32_t width, double value, int32_t decimals) {
  char fixed[32];
  int fixed_length = 0;
  if (fixed_text(value, decimals, fixed, &fixed_length)) {
    if (fixed_length > width) {
      std::memset(output, '*', static_cast<size_t>(width));
      return;
    }
    const size_t blanks = static_cast<size_t>(width - fixed_length);
    std::memset(output, ' ', blanks);
    std::memcpy(output + blanks, fixed, static_cast<size_t>(fixed_length));
    return;
  }
  const int needed = KV_SNPRINTF(nullptr, 0, "%.*f", static_cast<int>(decimals), value);
  if (needed < 0 || needed > width) {
    std::memset(output, '*', static_cast<size_t>(width));
    return;
  }
  char small[128];
  std::string large;
  char* text = small;
  if (needed >= static_cast<int>(sizeof small)) {
    large.resize(static_cast<size_t>(needed) + 1);
    text = &large[0];
  }
  KV_SNPRINTF(text, static_cast<size_t>(needed) + 1, "%.*f", static_cast<int>(decimals), value);
  const size_t blanks = static_cast<size_t>(width - needed);
  std::memset(output, ' ', blanks);
  std::memcpy(output + blanks, text, static_cast<size_t>(needed));
}

}  // namespace kvhost
