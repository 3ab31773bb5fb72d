// Where and how a layout composes its text: the LayoutText a routine
// composes in, the one text builder, the copying of names, and the two
// calendar steps the layouts take on the frame's numbers.
#ifndef KESTRVOL_LAYOUTS_TEXT_BUILDER_H
#define KESTRVOL_LAYOUTS_TEXT_BUILDER_H

#include "contract/date_range.h"
#include "contract/work_area.h"
#include "text/field.h"
#include "text/number.h"

namespace kv {

// Room for every text a layout composes: the longest that a layout bounds by
// construction is a four-place year, a full stop, a name of 255 bytes, a day
// and a full stop (263 bytes); the others are bounded by kLocalTextSize.
constexpr int32_t kFieldTextSize = 272;
// The word-date layouts (routines 3 and 4) and the date and time keep at
// most this many bytes of what they compose.
constexpr int32_t kLocalTextSize = 80;
// Blanks in front of a layout text, so that the field can be written with
// one copy of w bytes that ends at the text's end.
constexpr int32_t kTextPad = 64;

// Where a layout composes its text: behind the pad, with room for
// kFieldTextSize bytes. blank_pad(w) blanks the w bytes just before the text
// (up to the pad); it is called once the text is composed, so that the
// compose step reads the names before any store to the LayoutText.
struct LayoutText {
  uint8_t bytes[kTextPad + kFieldTextSize];
  uint8_t* start() { return bytes + kTextPad; }
  void blank_pad(int32_t w) {
    // Fixed-size stores of 16 or 64 bytes: no branch on the exact width.
    const uint64_t blanks[2] = {0x2020202020202020ull, 0x2020202020202020ull};
    __builtin_memcpy(bytes + kTextPad - 16, blanks, 16);
    if (w > 16) {
      __builtin_memcpy(bytes + kTextPad - 32, blanks, 16);
      __builtin_memcpy(bytes + kTextPad - 48, blanks, 16);
      __builtin_memcpy(bytes + kTextPad - 64, blanks, 16);
    }
  }
  const uint8_t* text() const { return bytes + kTextPad; }
};

// A composed text of length bytes as the field of w bytes shows it: cut to
// w bytes, without its leading and trailing blanks, at the field's right
// end behind blanks (an all-blank text leaves a blank field).
inline void place_in_field(const uint8_t* text, int32_t length, uint8_t* field, int32_t w) {
  int32_t end = length < w ? length : w;
  while (end > 0 && text[end - 1] == kBlank) --end;
  int32_t start = 0;
  while (start < end && text[start] == kBlank) ++start;
  const int32_t content = end - start;
  fill_blanks(field, w - content);
  copy_bytes(field + w - content, text + start, content);
}

// A name of the NameTable copied to out, which has room for 16 bytes or the
// name. A name of up to 16 bytes that starts at or before wide_end (see
// wide_copy_end) is copied as 16 bytes, whatever follows it; the bytes after
// the name are not part of the text. Nothing is read beyond the name text.
inline void copy_name(uint8_t* out, const Name& n, const uint8_t* wide_end) {
  if (n.length <= 16 && n.text <= wide_end) {
    uint64_t chunk[2];
    __builtin_memcpy(chunk, n.text, 16);
    __builtin_memcpy(out, chunk, 16);
    return;
  }
  copy_bytes(out, n.text, n.length);
}

// Weekday index of a day count inside the date range: 0 for day 3 (a
// Monday), counted on the value cut toward zero, (t - 3) mod 7. Shifted by
// a multiple of 7 that makes every day of the range count from 0 or more,
// it is an unsigned remainder with no sign correction.
constexpr int32_t kWeekdayShift = 7 * ((3 - static_cast<int32_t>(kFirstDay) + 6) / 7) - 3;
static_assert(static_cast<int32_t>(kFirstDay) + kWeekdayShift >= 0, "weekday shift");
static_assert(kWeekdayShift % 7 == 4, "weekday shift: (t - 3) mod 7");
//
// The quotient by 7 is x * ceil(2^32 / 7) / 2^32, cut: 7 * ceil(2^32 / 7) is
// 2^32 + 3, so the product overshoots x / 7 by 3x / (7 * 2^32), less than
// 1/7 (which no fraction of x / 7 is nearer to the next whole number than)
// for every x below 2^32 / 3. One multiplication, no correction.
constexpr uint32_t kSevenReciprocal = 0x24924925u;  // ceil(2^32 / 7)
static_assert(7ull * kSevenReciprocal == (1ull << 32) + 3, "weekday reciprocal");
static_assert(static_cast<int64_t>(kLastDay) + kWeekdayShift < (1ll << 32) / 3, "weekday quotient");
inline int weekday_index(double day_count) {
  const int32_t t = static_cast<int32_t>(day_count);
  const uint32_t x = static_cast<uint32_t>(t + kWeekdayShift);
  const uint32_t weeks = static_cast<uint32_t>((uint64_t{x} * kSevenReciprocal) >> 32);
  return static_cast<int>(x - 7u * weeks);
}

// The year cut toward zero, remainder by 100 (sign of the year). A year
// from 0 on takes the unsigned remainder, fewer steps than the signed one.
inline int32_t two_digit_year(double year) {
  const int32_t n = cut_to_int(year);
  if (n >= 0) return static_cast<int32_t>(static_cast<uint32_t>(n) % 100u);
  return n % 100;
}

// The text builder. A bounded text of kCapacity bytes drops whatever does
// not fit, so nothing is written past its end and a longer composition
// keeps its first bytes; an unbounded one is for the layouts whose length is
// bounded by construction (at most kFieldTextSize bytes) and writes with no
// test of room.
template <int32_t kCapacity, bool kBounded>
struct TextBuilder {
  uint8_t* const start;
  uint8_t* pos;
  uint8_t* const end;             // of the room: start + kCapacity
  const uint8_t* const wide_end;  // of the names, as copy_name takes it

  // wide_end: wide_copy_end of the WorkArea whose names the text takes, or
  // null for a text without names.
  TextBuilder(uint8_t* text, const uint8_t* names_wide_end)
      : start(text),
        pos(text),
        end(text + kCapacity),
        wide_end(names_wide_end) {}

  int32_t length() const { return static_cast<int32_t>(pos - start); }
  int32_t room() const { return static_cast<int32_t>(end - pos); }

  void byte(uint8_t b) {
    if (!kBounded || pos < end) *pos++ = b;
  }
  void bytes(const uint8_t* text, int32_t count) {
    if (count <= 0) return;
    if (!kBounded || count <= room()) {  // all of them: one test of room
      copy_bytes(pos, text, count);
      pos += count;
      return;
    }
    count = room();
    if (count <= 0) return;
    copy_bytes(pos, text, count);
    pos += count;
  }
  void name(const Name& n) {
    if (!kBounded || (room() >= 16 && n.length <= 16)) {
      copy_name(pos, n, wide_end);
      pos += n.length;
      return;
    }
    bytes(n.text, n.length);
  }
  // A number by put_number's rules; the places that fit when bounded.
  void number(double value, int32_t width, int32_t mode) {
    if (!kBounded) {
      pos = number_at(pos, value, width, mode);
      return;
    }
    if (room() > 4) {
      const int32_t used = quick_number(pos, value, width, mode);
      if (used >= 0) {
        pos += used;
        return;
      }
    }
    pos = start + number_into(start, kCapacity, length(), value, width, mode);
  }
  // A whole number: in 2 places (mode 0 or 2) by the quick path for 0 to 99,
  // otherwise by put_number as the double it is.
  void number(int32_t value, int32_t width, int32_t mode) {
    if (width == 2 && (mode == 0 || mode == 2) && (!kBounded || room() > 4)) {
      const int32_t used = quick_whole_number(pos, value);
      if (used >= 0) {
        pos += used;
        return;
      }
    }
    if (!kBounded) {
      pos = put_number_at(pos, value, width, mode);
      return;
    }
    pos = start + number_into(start, kCapacity, length(), value, width, mode);
  }
  // The year in four places, or its last two digits in two places; both
  // without leading zeros (a year ending in 00 to 09 takes one place).
  void year(double value, bool four_digits) {
    if (four_digits)
      number(value, 4, 0);
    else
      number(two_digit_year(value), 2, 0);
  }
  // A month abbreviation: its first byte as stored, every further byte
  // through the host's character mapping table. An empty abbreviation
  // writes nothing.
  void mapped(const Name& n, const uint8_t* mapping) {
    if (n.length <= 0) return;
    byte(n.text[0]);
    int32_t count = n.length - 1;
    if (kBounded && count > room()) count = room();
    for (int32_t i = 0; i < count; ++i) pos[i] = mapping[n.text[1 + i]];
    if (count > 0) pos += count;
  }
  bool ends_in_blank() const { return pos > start && pos[-1] == kBlank; }
  void drop_last() {
    if (pos > start) --pos;
  }
};

// The word dates' text, and the text of the layouts bounded by construction.
using BoundedText = TextBuilder<kLocalTextSize, true>;
using FieldText = TextBuilder<kFieldTextSize, false>;

}  // namespace kv

#endif
