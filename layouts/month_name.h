// Routine 5: the full month name, right-aligned, or its first w bytes.
#ifndef KESTRVOL_LAYOUTS_MONTH_NAME_H
#define KESTRVOL_LAYOUTS_MONTH_NAME_H

#include "layouts/compose.h"
#include "layouts/text_builder.h"

namespace kv {

KV_ALWAYS_INLINE int32_t compose_month_name(const LayoutInput& in, uint8_t* out) {
  const Name name = name_at(in.area, kNameMonth + in.date.month_number - 1);
  copy_name(out, name, wide_copy_end(in.area));
  return name.length;
}

}  // namespace kv

#endif
