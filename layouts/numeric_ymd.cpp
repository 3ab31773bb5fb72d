/*
 * Runs routine 0; the work area supplies its separator, the split its numbers.
 */
#include "layouts/numeric_ymd.h"

#include "layouts/frame.h"
#include "layouts/layouts.h"

namespace kv {

KV_ROUTINE uint32_t KV_CDECL layout_numeric_ymd(FormatRequest* request) {
  return run_layout<kReadsWorkArea | kSplitsDate, compose_numeric_ymd>(request);
}

}  // namespace kv
