/*
 * Runs routine 6 through the frame, asking for stored names and split date.
 */
#include "layouts/month_year.h"

#include "layouts/frame.h"
#include "layouts/layouts.h"

namespace kv {

KV_ROUTINE uint32_t KV_CDECL layout_month_year(FormatRequest* request) {
  return run_layout<kReadsWorkArea | kSplitsDate, compose_month_year>(request);
}

}  // namespace kv
