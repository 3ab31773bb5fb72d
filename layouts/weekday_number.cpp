// Routine 2: the weekday as one digit, 1 (Monday, day 3) to 7, at the
// field's right end. Works on the day count itself: no split, no language
// data.
#include "layouts/frame.h"
#include "layouts/layouts.h"

namespace kv {

uint32_t KV_CDECL layout_weekday_number(FormatRequest* request) {
  Frame f;
  uint32_t status;
  if (!frame_open(request, 0, &f, &status)) return status;

  LayoutText local;
  local.start(f.width)[0] = static_cast<uint8_t>('1' + weekday_index(f.value));
  return frame_finish(f, local, 1);
}

}  // namespace kv
