// The frame every layout routine runs around its own layout: find the
// WorkArea, blank the field, hand missing values to the host, refuse values
// outside the date range, split the date, and right-justify at the end.
// Routines differ from it only by the options they open it with.
#ifndef KESTRVOL_LAYOUTS_FRAME_H
#define KESTRVOL_LAYOUTS_FRAME_H

#include "catalogue/work_area.h"
#include "text/field.h"

namespace kv {

constexpr double kFirstDay = -138054.0;
constexpr double kLastDay = 6589335.0;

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
};

// Runs the frame up to and including the split. Answers true when the
// routine is to write its layout; otherwise the routine returns *status.
//
// Widths below 1 are served as an empty field: nothing is written or read
// outside it, result_length is 0, and the status is what any width gives
// (0, or the range and split failures).
bool frame_open(FormatRequest* request, unsigned options, Frame* frame, uint32_t* status);

// The frame's last step: right-justify when the last byte is a blank.
uint32_t frame_close(const Frame& frame);

// Weekday index of a day count: 0 for day 3 (a Monday), counted on the value
// cut toward zero.
inline int weekday_index(double day_count) {
  const int32_t t = cut_to_int(day_count);
  const int32_t k = (t - 3) % 7;
  return k < 0 ? k + 7 : k;
}

// The year cut toward zero, remainder by 100 (sign of the year).
inline int32_t two_digit_year(double year) { return cut_to_int(year) % 100; }

// A text composed into a bounded buffer: the output field itself, or a
// local text. Whatever does not fit in the capacity is dropped, so nothing
// is ever written past the end.
struct Composer {
  uint8_t* start;
  int32_t capacity;
  int32_t length;

  void bytes(const uint8_t* text, int32_t count);
  void byte(uint8_t b) {
    if (length < capacity) start[length++] = b;
  }
  void name(const Name& n) { bytes(n.text, n.length); }
  // The number writer, bounded.
  void number(double value, int32_t width, int32_t mode);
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
  void mapped(const Name& n, const uint8_t* mapping);
  bool ends_in_blank() const { return length > 0 && start[length - 1] == kBlank; }
  void drop_last() {
    if (length > 0) --length;
  }
};

constexpr int32_t kLocalTextSize = 80;

}  // namespace kv

#endif
