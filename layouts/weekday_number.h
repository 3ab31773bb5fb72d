// Routine 2: the weekday as one digit, 1 (Monday, day 3) to 7, at the
// field's right end. Works on the day count itself: no split, no language
// data.
#ifndef KESTRVOL_LAYOUTS_WEEKDAY_NUMBER_H
#define KESTRVOL_LAYOUTS_WEEKDAY_NUMBER_H

#include "layouts/compose.h"
#include "layouts/text_builder.h"

namespace kv {

KV_ALWAYS_INLINE int32_t compose_weekday_number(const LayoutInput& in, uint8_t* out) {
  out[0] = static_cast<uint8_t>('1' + weekday_index(in.date.day_count));
  return 1;
}

}  // namespace kv

#endif
