// Routine 9: day, month and year as numbers with fixed marks, d.m.yyyy from
// width 10 on and d.m.-yy below. Uses no language data.
#include "layouts/frame.h"
#include "layouts/layouts.h"

namespace kv {

uint32_t KV_CDECL layout_numeric_dmy(FormatRequest* request) {
  Frame f;
  uint32_t status;
  if (!frame_open(request, kSplitsDate, &f, &status)) return status;

  LayoutText local;
  Writer text(local.start(f.width), nullptr);
  text.number(f.day, 2, 0);
  text.byte('.');
  text.number(f.month, 2, 0);
  text.byte('.');
  if (f.width < 10) text.byte('-');
  text.year(f.year, f.width >= 10);
  return frame_finish(f, local, text.length());
}

}  // namespace kv
