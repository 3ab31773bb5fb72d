/*
 * Runs routine 2 with no flags: its digit needs only the day count.
 */
#include "layouts/weekday_number.h"

#include "layouts/frame.h"
#include "layouts/layouts.h"

namespace kv {

KV_ROUTINE uint32_t KV_CDECL layout_weekday_number(FormatRequest* request) {
  return run_layout<0, compose_weekday_number>(request);
}

}  // namespace kv
