// The frame every layout routine runs around its own layout: find the
// WorkArea, blank the field, hand missing values to the host, refuse values
// outside the date range, split the date, and right-justify at the end.
// Routines differ from it only by the options they open it with.
#ifndef KESTRVOL_LAYOUTS_FRAME_H
#define KESTRVOL_LAYOUTS_FRAME_H

#include "layouts/date_range.h"
#include "module/services.h"
#include "module/walks.h"
#include "module/work_area.h"
#include "text/field.h"

namespace kv {

enum FrameOption : unsigned {
  kReadsWorkArea = 1,  // reads names or settings; without a WorkArea it is not served
  kSplitsDate = 2,     // asks the host for year, month and day
  kCountsSeconds = 4,  // range and split work on host_datetime_date (value)
};

struct Frame {
  FormatRequest* request;
  uint8_t* field;
  int32_t width;          // the request's width; 0 for widths below 1
  double value;           // the request's value
  double day_count;       // the value, or its day for a second count
  const WorkArea* area;   // null unless kReadsWorkArea
  double year, month, day;
  int32_t month_number;   // the month cut toward zero: 1 to 12 when split
};

// The frame's endings other than the layout, out of line: each writes the
// field as the frame says and answers the status.
uint32_t frame_not_served(FormatRequest* request);
uint32_t frame_missing(FormatRequest* request, int32_t width);
uint32_t frame_out_of_range(FormatRequest* request, int32_t width);
uint32_t frame_split_failed(FormatRequest* request, int32_t width, double value);

inline bool is_missing(double value) {
  uint64_t bits;
  __builtin_memcpy(&bits, &value, sizeof bits);
  return (static_cast<uint32_t>(bits >> 32) & 0x7ff00000u) == 0x7ff00000u;
}

// Runs the frame up to and including the split. Answers true when the
// routine is to write its layout; otherwise the routine returns *status.
// Inline, so that each routine gets the frame of its own options only.
//
// Widths below 1 are served as an empty field: nothing is written or read
// outside it, result_length is 0, and the status is what any width gives
// (0, or the range and split failures).
//
// The field is not blanked on the way to the layout: the routine composes
// its text elsewhere and frame_finish writes every byte of the field once.
__attribute__((always_inline)) inline bool frame_open(FormatRequest* request, unsigned options,
                                                      Frame* frame, uint32_t* status) {
  if (!g_host) {
    *status = frame_not_served(request);
    return false;
  }
  const WorkArea* area = nullptr;
  if (options & kReadsWorkArea) {
    area = current_work_area();
    if (!area) {
      *status = frame_not_served(request);
      return false;
    }
  } else {
    host_current_task();  // asked as by every routine; the answer is not needed
  }
  const int32_t width = request->width > 0 ? request->width : 0;
  request->result_length = width;

  const double value = *request->value;
  if (is_missing(value)) {
    *status = frame_missing(request, width);
    return false;
  }
  double day_count = value;
  if (options & kCountsSeconds) day_count = host_datetime_date(value);
  if (day_count < kFirstDay || day_count > kLastDay) {
    *status = frame_out_of_range(request, width);
    return false;
  }
  frame->request = request;
  frame->field = request->output;
  frame->width = width;
  frame->value = value;
  frame->day_count = day_count;
  frame->area = area;
  frame->year = frame->month = frame->day = 0.0;
  frame->month_number = 0;
  if (options & kSplitsDate) {
    // The host writes into locals, so that the frame itself stays in
    // registers.
    double year = 0.0, month = 0.0, day = 0.0;
    const double part = host_date_part(day_count);
    const int32_t answer = host_date_to_ymd(&year, &month, &day, part);
    // A month that is not 1 to 12 once cut toward zero (also a not-a-number)
    // is a split that failed: the month indexes the name table.
    const int32_t month_number = cut_to_int_or_min(month);
    if (answer != 0 || static_cast<uint32_t>(month_number) - 1u > 11u) {
      *status = frame_split_failed(request, width, value);
      return false;
    }
    frame->year = year;
    frame->month = month;
    frame->day = day;
    frame->month_number = month_number;
  }
  return true;
}

// Room for the texts that the layouts write straight into the field: the
// longest is a four-place year, a full stop, a name of 255 bytes, a day and
// a full stop (263 bytes). Composed here and cut to the width, they give
// the same bytes as composed in the field.
constexpr int32_t kFieldTextSize = 272;
// Blanks in front of a layout text, so that the field can be written with
// one copy of w bytes that ends at the text's end.
constexpr int32_t kTextPad = 64;

// Where a layout composes its text: behind the pad, with room for
// kFieldTextSize bytes. start(w) blanks the w bytes just before the text
// (up to the pad) and answers the text's first byte.
struct LayoutText {
  uint8_t bytes[kTextPad + kFieldTextSize];
  uint8_t* start(int32_t w) {
    // Fixed-size stores of 16 or 64 bytes: no branch on the exact width.
    const uint64_t blanks[2] = {0x2020202020202020ull, 0x2020202020202020ull};
    __builtin_memcpy(bytes + kTextPad - 16, blanks, 16);
    if (w > 16) {
      __builtin_memcpy(bytes + kTextPad - 32, blanks, 16);
      __builtin_memcpy(bytes + kTextPad - 48, blanks, 16);
      __builtin_memcpy(bytes + kTextPad - 64, blanks, 16);
    }
    return bytes + kTextPad;
  }
  const uint8_t* text() const { return bytes + kTextPad; }
};

// The layout's end: writes the field as blanking it, placing the text's
// first w bytes from its first byte and right-justifying it when its last
// byte is a blank would leave it. That is always the text cut to w bytes,
// without its leading and trailing blanks, at the field's right end behind
// blanks (an all-blank text leaves a blank field). Returns 0.
//
// A text that fits is copied with the blanks in front of it, in one copy of
// w bytes: the leading blanks of the text and the pad are blanks alike.
inline uint32_t frame_finish(const Frame& frame, const LayoutText& layout, int32_t length) {
  const int32_t w = frame.width;
  uint8_t* const field = frame.field;
  const uint8_t* text = layout.text();
  if (length <= w && w <= kTextPad) {
    int32_t end = length;
    while (end > 0 && text[end - 1] == kBlank) --end;
    copy_bytes(field, text + end - w, w);
    return kStatusOk;
  }
  int32_t end = length < w ? length : w;
  while (end > 0 && text[end - 1] == kBlank) --end;
  int32_t start = 0;
  while (start < end && text[start] == kBlank) ++start;
  const int32_t content = end - start;
  fill_blanks(field, w - content);
  copy_bytes(field + w - content, text + start, content);
  return kStatusOk;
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
// Monday), counted on the value cut toward zero.
inline int weekday_index(double day_count) {
  const int32_t t = static_cast<int32_t>(day_count);
  const int32_t k = (t - 3) % 7;
  return k < 0 ? k + 7 : k;
}

// The year cut toward zero, remainder by 100 (sign of the year).
inline int32_t two_digit_year(double year) { return cut_to_int(year) % 100; }

// put_number for the common numbers, at pos with at least 4 bytes of room:
// a value of 0 to 99 in 2 places (mode 0 or 2), and one of 10 and more in 4
// places (any mode: modes differ only for 0 to 9), stars from 10000 on.
// Answers the places used, or -1, having written nothing, for every other
// number.
inline int32_t quick_number(uint8_t* pos, double value, int32_t width, int32_t mode) {
  if (width == 2 && (mode == 0 || mode == 2)) {
    if (!(value >= 0.0 && value < 100.0)) return -1;
    const int32_t n = static_cast<int32_t>(value);
    const char* pair = kDigitPairs + 2 * n;
    if (value <= 9.0) {  // one place: no leading blank or zero
      pos[0] = static_cast<uint8_t>(pair[1]);
      return 1;
    }
    pos[0] = n < 10 ? kBlank : static_cast<uint8_t>(pair[0]);
    pos[1] = static_cast<uint8_t>(pair[1]);
    return 2;
  }
  if (width == 4) {
    if (value >= 10000.0) {  // does not fit: stars
      __builtin_memcpy(pos, "****", 4);
      return 4;
    }
    if (!(value >= 10.0)) return -1;
    const int32_t n = static_cast<int32_t>(value);
    const char* high = kDigitPairs + 2 * (n / 100);
    const char* low = kDigitPairs + 2 * (n % 100);
    pos[0] = n < 1000 ? kBlank : static_cast<uint8_t>(high[0]);
    pos[1] = n < 100 ? kBlank : static_cast<uint8_t>(high[1]);
    pos[2] = static_cast<uint8_t>(low[0]);
    pos[3] = static_cast<uint8_t>(low[1]);
    return 4;
  }
  return -1;
}

// The number writer into a bounded text of capacity bytes that holds length
// bytes: the number's places that fit are added. Answers the new length.
int32_t compose_number(uint8_t* start, int32_t capacity, int32_t length, double value,
                       int32_t width, int32_t mode);

// A text composed into a bounded local text. Whatever does not fit in the
// capacity is dropped, so nothing is ever written past the end.
struct Composer {
  uint8_t* start;
  int32_t capacity;
  int32_t length;
  const uint8_t* wide_end;  // of the names, as copy_name takes it

  void bytes(const uint8_t* text, int32_t count) {
    const int32_t room = capacity - length;
    if (count > room) count = room;
    if (count <= 0) return;
    copy_bytes(start + length, text, count);
    length += count;
  }
  void byte(uint8_t b) {
    if (length < capacity) start[length++] = b;
  }
  void name(const Name& n) {
    if (capacity - length >= 16 && n.length <= 16) {
      copy_name(start + length, n, wide_end);
      length += n.length;
      return;
    }
    bytes(n.text, n.length);
  }
  // The number writer, bounded. Days, months and years in the places the
  // layouts give them are written inline; every other number goes through
  // put_number.
  void number(double value, int32_t width, int32_t mode) {
    if (capacity - length > 4) {
      const int32_t used = quick_number(start + length, value, width, mode);
      if (used >= 0) {
        length += used;
        return;
      }
    }
    length = compose_number(start, capacity, length, value, width, mode);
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
    if (count > capacity - length) count = capacity - length;
    uint8_t* out = start + length;
    for (int32_t i = 0; i < count; ++i) out[i] = mapping[n.text[1 + i]];
    if (count > 0) length += count;
  }
  bool ends_in_blank() const { return length > 0 && start[length - 1] == kBlank; }
  void drop_last() {
    if (length > 0) --length;
  }
};

constexpr int32_t kLocalTextSize = 80;

// put_number at pos; answers the position after the places used.
uint8_t* number_at(uint8_t* pos, double value, int32_t width, int32_t mode);

// A text whose length the layout bounds by construction, written with no
// test of room: the layouts that would write straight into the field (a
// year in at most five places, marks, one name of at most 255 bytes and a
// day: at most 265 bytes of a LayoutText's kFieldTextSize), and the numeric
// day-month-year date (at most 14 bytes of its 80).
struct Writer {
  uint8_t* const start;
  uint8_t* pos;

  const uint8_t* const wide_end;  // of the names, as copy_name takes it

  Writer(uint8_t* text, const WorkArea* area)
      : start(text), pos(text), wide_end(area ? wide_copy_end(area) : nullptr) {}
  void byte(uint8_t b) { *pos++ = b; }
  void number(double value, int32_t width, int32_t mode) {
    const int32_t used = quick_number(pos, value, width, mode);
    pos = used >= 0 ? pos + used : number_at(pos, value, width, mode);
  }
  // As Composer::year.
  void year(double value, bool four_digits) {
    if (four_digits)
      number(value, 4, 0);
    else
      number(two_digit_year(value), 2, 0);
  }
  void name(const Name& n) {
    copy_name(pos, n, wide_end);
    pos += n.length;
  }
  int32_t length() const { return static_cast<int32_t>(pos - start); }
};

}  // namespace kv

#endif
