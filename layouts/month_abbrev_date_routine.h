// Routine 1's whole body, inline: its own entry (month_abbrev_date.cpp) and
// the date and time, which runs it in place of a call when row 1 names it,
// both take it from here.
#ifndef KESTRVOL_LAYOUTS_MONTH_ABBREV_DATE_ROUTINE_H
#define KESTRVOL_LAYOUTS_MONTH_ABBREV_DATE_ROUTINE_H

#include "layouts/frame.h"
#include "layouts/month_abbrev_date.h"

namespace kv {

constexpr unsigned kMonthAbbrevDateFrame = kReadsWorkArea | kSplitsDate;

KV_ALWAYS_INLINE uint32_t run_month_abbrev_date(FormatRequest* request) {
  return run_layout<kMonthAbbrevDateFrame, compose_month_abbrev_date>(request);
}

// The same for a request the module built with a day count in range
// (kBuiltInRange): the same steps and host calls, the tests that would
// pass left out.
KV_ALWAYS_INLINE uint32_t run_month_abbrev_date_built(FormatRequest* request) {
  return run_layout<kMonthAbbrevDateFrame | kBuiltInRange, compose_month_abbrev_date>(request);
}

}  // namespace kv

#endif
