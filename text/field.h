// Field text primitives: writing numbers and words into fixed-width,
// blank-padded fields that are never zero-terminated. None of them allocates,
// calls the host or keeps state.
#ifndef KESTRVOL_TEXT_FIELD_H
#define KESTRVOL_TEXT_FIELD_H

#include <emmintrin.h>
#include <stdint.h>

namespace kv {

constexpr uint8_t kBlank = ' ';

// The module's own data, declared hidden so that code reaches it directly
// rather than through the global offset table.
#define KV_INTERNAL __attribute__((visibility("hidden")))

// "00" "01" ... "99": two digits per step.
extern KV_INTERNAL const char kDigitPairs[201];
// The same pairs with a blank for the leading zero of 0 to 9: " 0" ... " 9"
// "10" ... "99".
extern KV_INTERNAL const char kBlankLedPairs[201];

// Writes value right-aligned into width bytes and answers true, or fills
// the field with stars and answers false when the number does not fit.
// Width 0 has no room for a digit: nothing is written and the answer is
// false.
bool int_to_text(int32_t value, uint8_t* field, int32_t width);

// Moves the non-blank content of a field to its left (L), right (R) or
// centre (C), either case; any other letter moves nothing. Either output may
// be null. A field of length 0 or less counts as all blank.
void justify_field(uint8_t* field, int32_t length, char how, int32_t* content_length_out,
                   int32_t* content_start_out);

// Copies a text into a field and blank-pads it; with a negative
// destination_length d, writes a zero-terminated text of at most -d - 1
// bytes. Returns the count copied.
int32_t copy_padded(const uint8_t* source, int32_t source_length, uint8_t* destination,
                    int32_t destination_length);

// Replaces every old_byte among the first length bytes by new_byte.
void replace_byte(uint8_t* field, int32_t length, uint8_t new_byte, uint8_t old_byte);

// Copies count bytes, correct also when the ranges overlap.
void move_bytes(const uint8_t* source, uint8_t* destination, int32_t count);

void fill_bytes(uint8_t* field, int32_t length, uint8_t byte);

// fill_bytes with blanks and move_bytes for ranges that do not overlap,
// eight bytes a step: the compose steps' blanks and copies, and the end of
// a field whose text does not fit or lies behind the pad.
inline void fill_blanks(uint8_t* field, int32_t length) {
  const uint64_t blanks = 0x2020202020202020ull;
  if (length >= 8) {
    for (int32_t i = 0; i + 8 <= length; i += 8) __builtin_memcpy(field + i, &blanks, 8);
    __builtin_memcpy(field + length - 8, &blanks, 8);
    return;
  }
  if (length >= 4) {  // two stores that may overlap
    __builtin_memcpy(field, &blanks, 4);
    __builtin_memcpy(field + length - 4, &blanks, 4);
  } else if (length >= 2) {
    __builtin_memcpy(field, &blanks, 2);
    __builtin_memcpy(field + length - 2, &blanks, 2);
  } else if (length == 1) {
    field[0] = kBlank;
  }
}

inline void copy_bytes(uint8_t* destination, const uint8_t* source, int32_t count) {
  uint64_t chunk;
  if (count >= 8) {
    for (int32_t i = 0; i + 8 <= count; i += 8) {
      __builtin_memcpy(&chunk, source + i, 8);
      __builtin_memcpy(destination + i, &chunk, 8);
    }
    __builtin_memcpy(&chunk, source + count - 8, 8);
    __builtin_memcpy(destination + count - 8, &chunk, 8);
    return;
  }
  if (count >= 4) {  // two copies that may overlap
    uint32_t head, tail;
    __builtin_memcpy(&head, source, 4);
    __builtin_memcpy(&tail, source + count - 4, 4);
    __builtin_memcpy(destination, &head, 4);
    __builtin_memcpy(destination + count - 4, &tail, 4);
  } else if (count >= 2) {
    uint16_t head, tail;
    __builtin_memcpy(&head, source, 2);
    __builtin_memcpy(&tail, source + count - 2, 2);
    __builtin_memcpy(destination, &head, 2);
    __builtin_memcpy(destination + count - 2, &tail, 2);
  } else if (count == 1) {
    destination[0] = source[0];
  }
}

// What the one-instruction cut answers for a value it cannot represent.
constexpr int32_t kCutFailed = -2147483647 - 1;

// Cut toward zero to a signed 32-bit integer in one instruction: a
// not-a-number and every value outside the 32-bit range give kCutFailed.
inline int32_t cut_to_int_or_min(double value) { return _mm_cvttsd_si32(_mm_set_sd(value)); }

// cut_to_int's slow path, out of line: -2^31 itself, and the values the
// conversion cannot represent.
int32_t cut_to_int_saturated(double value);

// Cut toward zero to a signed 32-bit integer. Values beyond the 32-bit range
// saturate and a not-a-number gives 0 (the date and time relies on the
// saturation for host answers of 2^31 and more). One conversion and a
// compare: only the conversion's kCutFailed takes the slow path.
inline int32_t cut_to_int(double value) {
  const int32_t n = cut_to_int_or_min(value);
  if (__builtin_expect(n != kCutFailed, 1)) return n;
  return cut_to_int_saturated(value);
}

// A double cut toward zero to a whole number, without a library call.
// Values of 2^52 and more are whole already (and NaN and infinities pass
// through). Relies on strict IEEE double arithmetic (SSE2 in both builds).
inline double cut_toward_zero(double value) {
  const double two_52 = 4503599627370496.0;
  const double magnitude = __builtin_fabs(value);
  if (!(magnitude < two_52)) return value;
  double whole = (magnitude + two_52) - two_52;  // rounded to nearest
  if (whole > magnitude) whole -= 1.0;
  return __builtin_copysign(whole, value);
}

// Remainder of a truncated division: the sign of the value. Where the
// quotient fits 32 bits it is cut by one exact conversion to an integer and
// back; the result is the same as through cut_toward_zero, and the added
// +0.0 gives a value of -0 the +0 that path gives it.
inline double remainder_of(double value, double divisor) {
  const double quotient = value / divisor;
  const int32_t n = cut_to_int_or_min(quotient);
  if (__builtin_expect(n != kCutFailed, 1)) return (value - static_cast<double>(n) * divisor) + 0.0;
  return value - cut_toward_zero(quotient) * divisor;
}

// remainder_of for a value that is not below zero (or a not-a-number): the
// result is never -0, so nothing is added.
inline double remainder_of_unsigned(double value, double divisor) {
  const double quotient = value / divisor;
  const int32_t n = cut_to_int_or_min(quotient);
  if (__builtin_expect(n != kCutFailed, 1)) return value - static_cast<double>(n) * divisor;
  return value - cut_toward_zero(quotient) * divisor;
}

}  // namespace kv

#endif
