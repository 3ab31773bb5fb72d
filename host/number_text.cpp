// The host's number text (host/number_text.h).
//
// The seconds of every date-and-time value come through here, so the usual
// case (|value| below 2^31, 0 to 9 decimals) is written without printf, in
// exact integer arithmetic that rounds as printf does in the default
// rounding mode: the binary value to the nearest unit of the last decimal,
// an exact tie to the even unit. The sign is written whenever the value's
// sign bit is set, so -0.0 and values that round to zero keep their "-".
// Needs 128-bit integers; without them (the 32-bit build) printf writes
// every number.
#include "host/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace kvhost {
namespace {

#ifdef __MINGW32__
// The C99 printf of MinGW, so that Windows writes the same bytes as glibc.
#define KV_SNPRINTF __mingw_snprintf
#else
#define KV_SNPRINTF std::snprintf
#endif

#ifdef __SIZEOF_INT128__
bool fixed_text(double value, int32_t decimals, char* text, int* length) {
  if (decimals < 0 || decimals > 9 || !(std::fabs(value) < 2147483648.0)) return false;
  static const uint64_t kPowers[10] = {1,      10,      100,      1000,      10000,
                                       100000, 1000000, 10000000, 100000000, 1000000000};
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  int shift = 1074;  // value = mantissa * 2^-shift
  if (biased != 0) {
    mantissa |= uint64_t{1} << 52;
    shift = 1075 - biased;  // at least 22, as |value| < 2^31
  }
  const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * kPowers[decimals];
  uint64_t units = 0;  // the value in units of the last decimal, rounded
  if (shift < 128) {
    units = static_cast<uint64_t>(scaled >> shift);
    const unsigned __int128 rest = scaled - (static_cast<unsigned __int128>(units) << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (rest > half || (rest == half && (units & 1) != 0)) ++units;
  }  // else: below 2^-1074 * 2^83, far below half a unit
  char digits[32];
  int n = 0;
  const uint64_t whole = units / kPowers[decimals];
  uint64_t fraction = units % kPowers[decimals];
  for (int i = 0; i < decimals; ++i) {
    digits[n++] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  if (decimals > 0) digits[n++] = '.';
  uint64_t w = whole;
  do {
    digits[n++] = static_cast<char>('0' + w % 10);
    w /= 10;
  } while (w != 0);
  if (negative) digits[n++] = '-';
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  *length = n;
  return true;
}
#endif

}  // namespace

void write_number(uint8_t* output, int32_t width, double value, int32_t decimals) {
#ifdef __SIZEOF_INT128__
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
#endif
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
