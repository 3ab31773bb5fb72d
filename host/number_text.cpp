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

// "00" to "99": the two digits of each number below 100.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The value in units of the last decimal: the sign, the whole part and the
// fraction, rounded as printf rounds. False for the values and decimals
// write_number leaves to printf.
struct Fixed {
  bool negative;
  uint32_t whole;
  uint32_t fraction;  // in units of the last decimal
};

bool fixed_parts(double value, int32_t decimals, Fixed* out) {
  if (decimals < 0 || decimals > 9 || !(abs_of(value) < 2147483648.0)) return false;
  const uint64_t bits = bits_of(value);
  out->negative = (bits >> 63) != 0;
  uint32_t whole;
  uint32_t fraction = 0;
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
  out->whole = whole;
  out->fraction = fraction;
  return true;
}

// The number of digits of v (1 to 10).
inline int digit_count(uint32_t v) {
  int n = 1;
  while (v >= 100) {
    v /= 100;
    n += 2;
  }
  return v >= 10 ? n + 1 : n;
}

// The length of the text of f with decimals decimals.
inline int fixed_length(const Fixed& f, int32_t decimals) {
  return (f.negative ? 1 : 0) + digit_count(f.whole) + (decimals > 0 ? decimals + 1 : 0);
}

// Writes count digits of v (leading zeros included) backwards, ending at
// end; answers the new start.
inline char* digits_back(char* end, uint32_t v, int count) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (count != 0) *--end = static_cast<char>('0' + v % 10);
  return end;
}

// The text of f, which fixed_length measures, ending at end.
inline void write_fixed(char* end, const Fixed& f, int32_t decimals) {
  if (decimals > 0) {
    end = digits_back(end, f.fraction, decimals);
    *--end = '.';
  }
  end = digits_back(end, f.whole, digit_count(f.whole));
  if (f.negative) *--end = '-';
}

}  // namespace

bool fixed_text(double value, int32_t decimals, char* text, int* length) {
  Fixed f;
  if (!fixed_parts(value, decimals, &f)) return false;
  const int n = fixed_length(f, decimals);
  write_fixed(text + n, f, decimals);
  *length = n;
  return true;
}

namespace {

// Everything but write_number's path for the seconds without decimals: a
// function of its own, so that that path sets up no frame for printf's
// buffers.
__attribute__((noinline)) void write_other_number(uint8_t* output, int32_t width, double value,
                                                  int32_t decimals) {
  Fixed f;
  if (fixed_parts(value, decimals, &f)) {
    const int n = fixed_length(f, decimals);
    if (n > width) {
      std::memset(output, '*', static_cast<size_t>(width));
      return;
    }
    write_fixed(reinterpret_cast<char*>(output) + width, f, decimals);
    if (n < width) std::memset(output, ' ', static_cast<size_t>(width - n));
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

}  // namespace

void write_number(uint8_t* output, int32_t width, double value, int32_t decimals) {
  // The seconds without decimals, the usual request: 0 <= value < 99.5 (the
  // bits of a positive double order as the double, so this also leaves out
  // -0.0 and not-a-numbers), at least two places. Rounded as above; one
  // digit has a blank in front of it.
  const uint64_t bits = bits_of(value);
  constexpr uint64_t k99Half = 0x4058e00000000000ull;  // 99.5
  if (decimals == 0 && bits < k99Half && width >= 2) {
    uint32_t whole = static_cast<uint32_t>(static_cast<int32_t>(value));
    const double rest = value - static_cast<double>(static_cast<int32_t>(whole));
    if (rest > 0.5 || (rest == 0.5 && (whole & 1) != 0)) ++whole;
    uint8_t* const last_two = output + width - 2;
    if (width > 2) std::memset(output, ' ', static_cast<size_t>(width - 2));
    std::memcpy(last_two, kPairs + 2 * whole, 2);
    if (whole < 10) last_two[0] = ' ';
    return;
  }
  write_other_number(output, width, value, decimals);
}

}  // namespace kvhost
