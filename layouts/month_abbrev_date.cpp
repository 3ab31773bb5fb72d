// Routine 1: year, full stop, month abbreviation as stored, day, full stop;
// the four-digit year from width 14 on, two digits below. The text is
// placed as if written straight into the field: an abbreviation too long for
// the field is cut at the field's end.
#include "layouts/frame.h"
#include "layouts/layouts.h"

namespace kv {

uint32_t KV_CDECL layout_month_abbrev_date(FormatRequest* request) {
  Frame f;
  uint32_t status;
  if (!frame_open(request, kReadsWorkArea | kSplitsDate, &f, &status)) return status;

  LayoutText local;
  Writer text(local.start(f.width), f.area);
  text.year(f.year, f.width >= 14);
  text.byte('.');
  text.name(name_at(f.area, kNameMonthAbbrev + f.month_number));
  text.number(f.day, 2, 0);
  text.byte('.');
  // This routine justifies without looking at the last byte first, which
  // gives the same field as looking.
  return frame_finish(f, local, text.length());
}

}  // namespace kv
