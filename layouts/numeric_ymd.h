// Routine 0: year, month and day as numbers, each followed by the language's
// date separator; the width chooses how much of the date is written.
//
//   w up to 5   d                       (width 1 keeps the first byte)
//   w 6 to 8    m . d .
//   w 9, 10     yy . m . d .
//   w 11        yyyy . m . d .
//   w 12 on     nothing: a blank field
#ifndef KESTRVOL_LAYOUTS_NUMERIC_YMD_H
#define KESTRVOL_LAYOUTS_NUMERIC_YMD_H

#include "layouts/compose.h"
#include "layouts/text_builder.h"

namespace kv {

KV_ALWAYS_INLINE int32_t compose_numeric_ymd(const LayoutInput& in, uint8_t* out) {
  const DateParts& d = in.date;
  const int32_t w = in.width;
  FieldText text(out, wide_copy_end(in.area));
  if (w <= 5) {
    text.number(d.day, 2, 2);
  } else if (w <= 11) {
    // Only the first byte of entry 44 is used (the day alone needs none).
    // An empty entry has no byte to give; a blank stands in for it.
    const Name entry = name_at(in.area, kNameSeparator);
    const uint8_t separator = entry.length > 0 ? entry.text[0] : kBlank;
    if (w >= 9) {
      text.year(d.year, w == 11);
      text.byte(separator);
    }
    text.number(d.month, 2, 0);
    text.byte(separator);
    text.number(d.day, 2, 0);
    text.byte(separator);
  }
  return text.length();
}

}  // namespace kv

#endif
