/*
 * Wraps compose_month_name in the frame, which first requires a WorkArea and a month of 1 to 12.
 */
#include "layouts/month_name.h"

#include "layouts/frame.h"
#include "layouts/layouts.h"

namespace kv {

KV_ROUTINE uint32_t KV_CDECL layout_month_name(FormatRequest* request) {
  return run_layout<kReadsWorkArea | kSplitsDate, compose_month_name>(request);
}

}  // namespace kv
