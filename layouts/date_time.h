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
// The sizes are chosen by the steps below from the width, the decimals and
// the length of the month's abbreviation (and the last byte of the date
// area):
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

// The decimals that fit a width of w beside a month abbreviation of
// abbrev_length bytes, from the decimals asked for (none below 0).
inline int32_t date_time_decimals(int32_t w, int32_t decimals, int32_t abbrev_length) {
  int32_t d = decimals > 0 ? decimals : 0;
  if (d != 0 && w - d < abbrev_length + 13) {
    d = w - abbrev_length - 13;
    if (d < 0) d = 0;
  }
  return d;
}

// The date area: 13 or 11 bytes.
inline int32_t date_area_width(int32_t w, int32_t d) {
  return w - d - (d > 0 ? 1 : 0) >= 22 ? 13 : 11;
}

// Whether a full stop follows the date area, whose last byte is date_last.
inline bool date_time_adds_stop(int32_t w, int32_t abbrev_length, uint8_t date_last) {
  return w > abbrev_length + 6 && date_last != '.';
}

// The time area of a width w whose time starts at q (after the date area,
// its full stop and the blank): 0 (no time), 2 (hours), 5 (and minutes), 8
// on (and seconds, with *decimals cut to what fits).
inline int32_t time_area_width(int32_t w, int32_t q, int32_t abbrev_length, int32_t* decimals) {
  if (w < q + 2 || w <= abbrev_length + 6) return 0;
  if (w < q + 5) {
    *decimals = 0;
    return 2;
  }
  if (w < q + 8) {
    *decimals = 0;
    return 5;
  }
  int32_t d = *decimals;
  int32_t t = 8 + d + (d != 0 ? 1 : 0);
  if (t > kLocalTextSize - q) {
    d = kLocalTextSize - q - 9;
    if (d < 0) d = 0;
    t = 8 + d + (d != 0 ? 1 : 0);
  }
  *decimals = d;
  return t;
}

}  // namespace kv

#endif
