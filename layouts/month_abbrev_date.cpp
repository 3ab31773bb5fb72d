/*
 * Gives routine 1 its callable entry, whose address layout_date_time compares to pick the inline
 * body.
 */
#include "layouts/month_abbrev_date_routine.h"

#include "layouts/layouts.h"

namespace kv {

KV_ROUTINE uint32_t KV_CDECL layout_month_abbrev_date(FormatRequest* request) {
  return run_month_abbrev_date(request);
}

}  // namespace kv
