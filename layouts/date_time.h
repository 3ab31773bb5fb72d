// Routine 7: a second count as a date, a blank and the time of day. The
// date part is written by the routine row 1 names (date_part_routine); the
// time is composed by the routine: hours, hours and minutes, or hours,
// minutes and seconds with up to the requested decimals, as the width
// allows, with a rounding of its own that carries a rounded-up second into
// the minutes and hours. The date is never advanced: a time that rounds past
// 23:59:59 is written as 24:00:00.
//
// Local text (kLocalTextSize bytes):
//   [date area, 11 or 13][optional "."][" "][time area, t]
//
// The sizes are chosen by plan_date_time_areas below from the width, the
// decimals and the length of the month's abbreviation (and the last byte of
// the date area):
//
//   decimals d      the request's (none below 0), fewer when w - d is below
//                   abbreviation + 13
//   date area       13 bytes when w - d (- 1 for the decimal point) >= 22, else 11
//   full stop       added behind the date area when w > abbreviation + 6 and
//                   the area does not end in one; then a blank
//   time area t     none below q + 2 (q: the date part with its stop and
//                   blank) or up to abbreviation + 6; hours below q + 5;
//                   hours and minutes below q + 8; else hours, minutes and
//                   seconds with d decimals, d cut so that the whole text
//                   stays within kLocalTextSize
#ifndef KESTRVOL_LAYOUTS_DATE_TIME_H
#define KESTRVOL_LAYOUTS_DATE_TIME_H

#include "contract/formats.h"
#include "layouts/compose.h"
#include "layouts/text_builder.h"

namespace kv {

// The routine that writes the date part: the one row 1 names. Row 1 naming
// this routine would make it call itself without end, and a row naming no
// routine has nothing to call: both are served by the date with month
// abbreviation.
inline int32_t date_part_routine(const WorkArea* area) {
  const int16_t index = area->parameters[1][0];
  if (index < 0 || index >= kRoutineCount || index == kRoutineDateTime)
    return kRoutineMonthAbbrevDate;
  return index;
}

// The date area: 13 bytes where the width leaves room, else 11.
constexpr int32_t kLongDateArea = 13;
constexpr int32_t kShortDateArea = 11;

// The areas of the date and time's text at one width.
struct DateTimeAreas {
  int32_t date_width;   // the date area: 11 or 13
  bool adds_stop;       // a full stop follows the date area
  int32_t time_start;   // where the time area starts (after the stop and the blank)
  int32_t time_width;   // 0 (no time), 2 (hours), 5 (and minutes), 8 on (and seconds)
  int32_t decimals;     // the decimals the time area holds (0 below 8)
  int32_t length;       // the composed text: time_start + time_width
  // The field of width w keeps the first w bytes of a longer text: whether
  // it still shows the seconds, and how many of the decimals.
  bool field_shows_seconds;
  int32_t field_decimals;
};

// The one plan of the date and time at width w for the decimals asked for,
// beside a month abbreviation of abbrev_length bytes: the decimals that fit,
// the date area, then the date part, written by write_date(date_width) into
// the date area (it answers the area's last byte, on which the full stop
// depends), the stop, the time start and the time area. The routine writes
// its date part through the date routine; the tools compose it on their own
// numbers.
template <typename WriteDate>
KV_ALWAYS_INLINE DateTimeAreas plan_date_time_areas(int32_t w, int32_t decimals,
                                                    int32_t abbrev_length, WriteDate write_date) {
  DateTimeAreas a;
  // The decimals asked for (none below 0), fewer when w - d is below
  // abbrev_length + 13.
  int32_t d = decimals > 0 ? decimals : 0;
  if (d != 0 && w - d < abbrev_length + 13) {
    d = w - abbrev_length - 13;
    if (d < 0) d = 0;
  }
  // The date area, and the date part in it.
  int32_t date_width = w - d - (d > 0 ? 1 : 0) >= 22 ? kLongDateArea : kShortDateArea;
  const uint8_t date_last = write_date(date_width);
  // Only the date width is kept across the date part: what follows from it
  // is worked out after it, not before and kept in memory across the call.
  __asm__("" : "+r"(date_width));
  a.date_width = date_width;
  // The full stop, and the blank before the time.
  a.adds_stop = w > abbrev_length + 6 && date_last != '.';
  const int32_t q = a.date_width + (a.adds_stop ? 1 : 0) + 1;
  a.time_start = q;
  // The time area: hours, minutes, seconds with the decimals cut so that
  // the whole text stays within kLocalTextSize.
  if (w < q + 2 || w <= abbrev_length + 6) {
    a.time_width = 0;
    d = 0;
  } else if (w < q + 5) {
    a.time_width = 2;
    d = 0;
  } else if (w < q + 8) {
    a.time_width = 5;
    d = 0;
  } else {
    if (8 + d + (d != 0 ? 1 : 0) > kLocalTextSize - q) {
      d = kLocalTextSize - q - 9;
      if (d < 0) d = 0;
    }
    a.time_width = 8 + d + (d != 0 ? 1 : 0);
  }
  a.decimals = d;
  a.length = q + a.time_width;
  // The text holds at least the short date area and the blank: told to the
  // compiler, which loses that range in the branches above.
  if (a.length < kShortDateArea + 1) __builtin_unreachable();
  // In the field: the seconds take 8 bytes from the time start, the
  // decimal point the 9th.
  a.field_shows_seconds = a.time_width >= 8 && w >= q + 8;
  const int32_t room = w - q - 9;
  a.field_decimals = !a.field_shows_seconds ? 0 : room < 0 ? 0 : room < d ? room : d;
  return a;
}

}  // namespace kv

#endif
