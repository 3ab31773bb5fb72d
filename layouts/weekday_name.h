// Routine 8: the full weekday name, right-aligned, or its first w bytes. The
// weekday comes from the day count itself; the host splits nothing.
#ifndef KESTRVOL_LAYOUTS_WEEKDAY_NAME_H
#define KESTRVOL_LAYOUTS_WEEKDAY_NAME_H

#include "layouts/compose.h"
#include "layouts/text_builder.h"

namespace kv {

KV_ALWAYS_INLINE int32_t compose_weekday_name(const LayoutInput& in, uint8_t* out) {
  const Name name = name_at(in.area, kNameWeekday + weekday_index(in.date.day_count));
  copy_name(out, name, wide_copy_end(in.area));
  return name.length;
}

}  // namespace kv

#endif
