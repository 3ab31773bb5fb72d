/*
 * Runs routine 8 without a date split, since the day count gives the weekday.
 */
#include "layouts/weekday_name.h"

#include "layouts/frame.h"
#include "layouts/layouts.h"

namespace kv {

KV_ROUTINE uint32_t KV_CDECL layout_weekday_name(FormatRequest* request) {
  return run_layout<kReadsWorkArea, compose_weekday_name>(request);
}

}  // namespace kv
