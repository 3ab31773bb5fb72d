// Routine 6: year, full stop and month abbreviation as stored; four-digit
// year from width 10 on, two digits below. Placed as if written straight
// into the field: cut at its end.
#include "layouts/frame.h"
#include "layouts/layouts.h"

namespace kv {

uint32_t KV_CDECL layout_month_year(FormatRequest* request) {
  Frame f;
  uint32_t status;
  if (!frame_open(request, kReadsWorkArea | kSplitsDate, &f, &status)) return status;

  LayoutText local;
  Writer text(local.start(f.width), f.area);
  text.year(f.year, f.width >= 10);
  text.byte('.');
  text.name(name_at(f.area, kNameMonthAbbrev + f.month_number));
  return frame_finish(f, local, text.length());
}

}  // namespace kv
