// Routine 5: the full month name, right-aligned, or its first w bytes.
#include "layouts/frame.h"
#include "layouts/layouts.h"

namespace kv {

uint32_t KV_CDECL layout_month_name(FormatRequest* request) {
  Frame f;
  uint32_t status;
  if (!frame_open(request, kReadsWorkArea | kSplitsDate, &f, &status)) return status;

  const Name name = name_at(f.area, kNameMonth + f.month_number - 1);
  LayoutText local;
  copy_name(local.start(f.width), name, wide_copy_end(f.area));
  return frame_finish(f, local, name.length);
}

}  // namespace kv
