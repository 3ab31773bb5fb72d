// Routine 1: year, full stop, month abbreviation as stored, day, full stop;
// the four-digit year from width 14 on, two digits below. The text goes
// straight into the field; an abbreviation too long for the field is cut at
// the field's end.
#include "layouts/frame.h"
#include "layouts/layouts.h"

namespace kv {

uint32_t KV_CDECL layout_month_abbrev_date(FormatRequest* request) {
  Frame f;
  uint32_t status;
  if (!frame_open(request, kReadsWorkArea | kSplitsDate, &f, &status)) return status;

  Composer text{f.field, f.width, 0};
  text.year(f.year, f.width >= 14);
  text.byte('.');
  text.name(name_at(f.area, kNameMonthAbbrev + cut_to_int(f.month)));
  text.number(f.day, 2, 0);
  text.byte('.');
  // This routine justifies without looking at the last byte first.
  justify_right(f.field, f.width);
  return kStatusOk;
}

}  // namespace kv
