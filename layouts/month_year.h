// Routine 6: year, full stop and month abbreviation as stored; four-digit
// year from width 10 on, two digits below. Placed as if written straight
// into the field: cut at its end.
#ifndef KESTRVOL_LAYOUTS_MONTH_YEAR_H
#define KESTRVOL_LAYOUTS_MONTH_YEAR_H

#include "layouts/compose.h"
#include "layouts/text_builder.h"

namespace kv {

KV_ALWAYS_INLINE int32_t compose_month_year(const LayoutInput& in, uint8_t* out) {
  FieldText text(out, wide_copy_end(in.area));
  text.year(in.date.year, in.width >= 10);
  text.byte('.');
  text.name(name_at(in.area, kNameMonthAbbrev + in.date.month_number));
  return text.length();
}

}  // namespace kv

#endif
