// The number writer: every number the layouts write goes through here.
//
//   put_number     a value in a width of places, by mode (below); the day,
//                  month and year in the places the layouts give them take
//                  an inline quick path (quick_number) with the same bytes
//   number_into    put_number into a bounded text: the places that fit
//   put_hours      the hours of a time, left-aligned, as many digits as
//                  they have
//   put_minutes    two places, a leading blank made "0"
//
// None of them allocates, calls the host or keeps state.
#ifndef KESTRVOL_TEXT_NUMBER_H
#define KESTRVOL_TEXT_NUMBER_H

#include <stdint.h>

#include "text/field.h"

namespace kv {

// Writes value, cut toward zero to a 32-bit integer, into width places at
// pos and advances pos by the places used. Mode 2 acts as mode 0; for a value
// of 0 to 9, modes 0, 2 and 3 drop one place and mode 1 writes a blank in it.
// A width that the mode reduces below zero uses no places.
void put_number(uint8_t*& pos, double value, int32_t width, int32_t mode);

// The high 32 bits of a double. For a limit whose low 32 bits are 0,
// "+0 <= value < limit" is "high word < the limit's high word": a value
// below zero (-0 too) has the sign bit set, and infinities and
// not-a-numbers have high words above every finite limit's.
inline uint32_t high_word(double value) {
  uint64_t bits;
  __builtin_memcpy(&bits, &value, sizeof bits);
  return static_cast<uint32_t>(bits >> 32);
}
constexpr uint32_t kHighWord10 = 0x40240000u;     // 10.0
constexpr uint32_t kHighWord100 = 0x40590000u;    // 100.0
constexpr uint32_t kHighWord10000 = 0x40c38800u;  // 10000.0

// put_number for the common numbers, at pos with at least 4 bytes of room:
// a value of +0 to below 100 in 2 places (mode 0 or 2), and one of 10 to
// below 10000 in 4 places (any mode: modes differ only for 0 to 9), stars
// from 10000 on. Answers the places used, having written at most width
// bytes (the bytes past the places used are not part of the text), or -1,
// having written nothing, for every other number; -0 is one of those, and
// put_number writes it as +0.
inline int32_t quick_number(uint8_t* pos, double value, int32_t width, int32_t mode) {
  if (width == 2 && (mode == 0 || mode == 2)) {
    if (high_word(value) >= kHighWord100) return -1;
    const int32_t n = static_cast<int32_t>(value);
    const char* pair = kBlankLedPairs + 2 * static_cast<intptr_t>(n);  // a blank for the tens of 0 to 9
    if (value <= 9.0) {  // one place: no leading blank or zero
      pos[0] = static_cast<uint8_t>(pair[1]);
      return 1;
    }
    __builtin_memcpy(pos, pair, 2);
    return 2;
  }
  if (width == 4) {
    if (high_word(value) - kHighWord10 < kHighWord10000 - kHighWord10) {
      const uint32_t n = static_cast<uint32_t>(static_cast<int32_t>(value));
      const uint32_t hundreds = (n * 5243u) >> 19;  // n / 100 for every n below 43699
      const uint32_t rest = n - 100u * hundreds;
      // A blank for the thousands of 100 to 999, blanks for the hundreds of
      // 10 to 99.
      uint16_t high;
      __builtin_memcpy(&high, kBlankLedPairs + 2 * hundreds, 2);
      if (hundreds == 0) high = 0x2020;
      __builtin_memcpy(pos, &high, 2);
      __builtin_memcpy(pos + 2, kDigitPairs + 2 * rest, 2);
      return 4;
    }
    if (value >= 10000.0) {  // does not fit: stars
      __builtin_memcpy(pos, "****", 4);
      return 4;
    }
  }
  return -1;
}

// quick_number for a whole number in 2 places (mode 0 or 2): 0 to 9 in one
// place, 10 to 99 in two. Answers the places used, having written at most 2
// bytes, or -1, having written nothing, for every other number.
inline int32_t quick_whole_number(uint8_t* pos, int32_t n) {
  if (static_cast<uint32_t>(n) > 99u) return -1;
  const char* pair = kDigitPairs + 2 * static_cast<uint32_t>(n);
  if (n <= 9) {
    pos[0] = static_cast<uint8_t>(pair[1]);
    return 1;
  }
  __builtin_memcpy(pos, pair, 2);
  return 2;
}

// put_number out of line, answering the position after the places used.
uint8_t* put_number_at(uint8_t* pos, double value, int32_t width, int32_t mode);

// put_number at pos, the quick path first; answers the position after the
// places used. The caller guarantees width + 1 bytes of room (and 4).
inline uint8_t* number_at(uint8_t* pos, double value, int32_t width, int32_t mode) {
  const int32_t used = quick_number(pos, value, width, mode);
  if (used >= 0) return pos + used;
  return put_number_at(pos, value, width, mode);
}

// put_number into a bounded text of capacity bytes that holds length bytes:
// the number's places that fit are added. Answers the new length.
int32_t number_into(uint8_t* start, int32_t capacity, int32_t length, double value,
                    int32_t width, int32_t mode);

// The hours of a time, left-aligned: from 0 on their digits (the value cut
// toward zero), anything else (negative hours, a not-a-number) as put into
// 2 places (below 10) or 10 places and moved left. Answers the bytes used
// (at most 10).
inline int32_t put_hours(double hours, uint8_t* out) {
  if (hours >= 0.0 && hours < 100.0) {  // the usual hours: one digit pair
    const int32_t n = static_cast<int32_t>(hours);
    const char* pair = kDigitPairs + 2 * n;
    if (n < 10) {
      out[0] = static_cast<uint8_t>(pair[1]);
      return 1;
    }
    out[0] = static_cast<uint8_t>(pair[0]);
    out[1] = static_cast<uint8_t>(pair[1]);
    return 2;
  }
  if (hours >= 0.0) {
    uint32_t n = static_cast<uint32_t>(cut_to_int(hours));
    uint8_t digits[10];
    int32_t count = 0;
    do {
      digits[count++] = static_cast<uint8_t>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    for (int32_t i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
    return count;
  }
  const int32_t places = hours < 10.0 ? 2 : 10;
  uint8_t field[10];
  int_to_text(cut_to_int(hours), field, places);
  int32_t length = 0;
  int32_t start = 0;
  justify_field(field, places, 'l', &length, &start);
  copy_bytes(out, field + start, length);
  return length;
}

// Minutes in two places, a leading blank made "0".
inline void put_minutes(int32_t minutes, uint8_t* out) {
  if (minutes >= 0 && minutes <= 99) {
    const char* pair = kDigitPairs + 2 * minutes;
    out[0] = static_cast<uint8_t>(pair[0]);
    out[1] = static_cast<uint8_t>(pair[1]);
    return;
  }
  int_to_text(minutes, out, 2);
  if (out[0] == kBlank) out[0] = '0';
}

}  // namespace kv

#endif
