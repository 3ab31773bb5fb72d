#include "layouts/month_abbrev_date.h"

#include "layouts/frame.h"
#include "layouts/layouts.h"

namespace kv {

KV_ROUTINE uint32_t KV_CDECL layout_month_abbrev_date(FormatRequest* request) {
  return run_layout<kReadsWorkArea | kSplitsDate, compose_month_abbrev_date>(request);
}

}  // namespace kv
