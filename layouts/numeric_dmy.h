// Routine 9: day, month and year as numbers with fixed marks, d.m.yyyy from
// width 10 on and d.m.-yy below. Uses no language data.
#ifndef KESTRVOL_LAYOUTS_NUMERIC_DMY_H
#define KESTRVOL_LAYOUTS_NUMERIC_DMY_H

#include "layouts/compose.h"
#include "layouts/text_builder.h"

namespace kv {

KV_ALWAYS_INLINE int32_t compose_numeric_dmy(const LayoutInput& in, uint8_t* out) {
  FieldText text(out, nullptr);
  text.number(in.date.day, 2, 0);
  text.byte('.');
  text.number(in.date.month, 2, 0);
  text.byte('.');
  if (in.width < 10) text.byte('-');
  text.year(in.date.year, in.width >= 10);
  return text.length();
}

}  // namespace kv

#endif
