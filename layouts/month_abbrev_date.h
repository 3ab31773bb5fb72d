// Routine 1: year, full stop, month abbreviation as stored, day, full stop;
// the four-digit year from width 14 on, two digits below. The text is
// placed as if written straight into the field: an abbreviation too long for
// the field is cut at the field's end.
#ifndef KESTRVOL_LAYOUTS_MONTH_ABBREV_DATE_H
#define KESTRVOL_LAYOUTS_MONTH_ABBREV_DATE_H

#include "layouts/compose.h"
#include "layouts/text_builder.h"

namespace kv {

KV_ALWAYS_INLINE int32_t compose_month_abbrev_date(const LayoutInput& in, uint8_t* out) {
  FieldText text(out, wide_copy_end(in.area));
  text.year(in.date.year, in.width >= 14);
  text.byte('.');
  text.name(name_at(in.area, kNameMonthAbbrev + in.date.month_number));
  text.number(in.date.day, 2, 0);
  text.byte('.');
  return text.length();
}

}  // namespace kv

#endif
