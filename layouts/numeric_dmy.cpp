/*
 * Runs routine 9 with the date split only, as it reads no names.
 */
#include "layouts/numeric_dmy.h"

#include "layouts/frame.h"
#include "layouts/layouts.h"

namespace kv {

KV_ROUTINE uint32_t KV_CDECL layout_numeric_dmy(FormatRequest* request) {
  return run_layout<kSplitsDate, compose_numeric_dmy>(request);
}

}  // namespace kv
