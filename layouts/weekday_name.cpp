// Routine 8: the full weekday name, right-aligned, or its first w bytes. The
// weekday comes from the day count itself; the host splits nothing.
#include "layouts/frame.h"
#include "layouts/layouts.h"

namespace kv {

uint32_t KV_CDECL layout_weekday_name(FormatRequest* request) {
  Frame f;
  uint32_t status;
  if (!frame_open(request, kReadsWorkArea, &f, &status)) return status;

  const Name name = name_at(f.area, kNameWeekday + weekday_index(f.value));
  LayoutText local;
  copy_name(local.start(f.width), name, wide_copy_end(f.area));
  return frame_finish(f, local, name.length);
}

}  // namespace kv
