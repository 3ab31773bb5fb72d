// Routine 0: year, month and day as numbers, each followed by the language's
// date separator; the width chooses how much of the date is written.
//
//   w up to 5   d                       (width 1 keeps the first byte)
//   w 6 to 8    m . d .
//   w 9, 10     yy . m . d .
//   w 11        yyyy . m . d .
//   w 12 on     nothing: a blank field
#include "layouts/frame.h"
#include "layouts/layouts.h"

namespace kv {

uint32_t KV_CDECL layout_numeric_ymd(FormatRequest* request) {
  Frame f;
  uint32_t status;
  if (!frame_open(request, kReadsWorkArea | kSplitsDate, &f, &status)) return status;

  // Only the first byte of entry 44 is used. An empty entry has no byte to
  // give; a blank stands in for it.
  const Name entry = name_at(f.area, kNameSeparator);
  const uint8_t separator = entry.length > 0 ? entry.text[0] : kBlank;

  LayoutText local;
  Writer text(local.start(f.width), f.area);
  const int32_t w = f.width;
  if (w <= 5) {
    text.number(f.day, 2, 2);
  } else if (w <= 11) {
    if (w >= 9) {
      text.year(f.year, w == 11);
      text.byte(separator);
    }
    text.number(f.month, 2, 0);
    text.byte(separator);
    text.number(f.day, 2, 0);
    text.byte(separator);
  }
  return frame_finish(f, local, text.length());
}

}  // namespace kv
