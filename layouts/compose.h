// The numbers a compose step takes from the frame. A compose step writes a
// layout's uncut text from these numbers and the WorkArea alone; the module's
// routines run it inside the frame, and the tool runs the same steps on
// numbers of its own to see what a width gives.
#ifndef KESTRVOL_LAYOUTS_COMPOSE_H
#define KESTRVOL_LAYOUTS_COMPOSE_H

#include "contract/work_area.h"

// The compose steps are inlined into their routines: the frame's numbers
// stay in registers.
#define KV_ALWAYS_INLINE __attribute__((always_inline)) inline

namespace kv {

struct DateParts {
  double value;          // the request's value
  double day_count;      // the value, or its day for a second count
  double year, month, day;  // as the host split them; 0 when not split
  int32_t month_number;  // the month cut toward zero: 1 to 12 when split
};

// What a compose step works on: the frame's numbers and the WorkArea.
struct LayoutInput {
  const WorkArea* area;        // null unless kReadsWorkArea
  const uint8_t* mapping;      // the host's character mapping table
  int32_t width;               // the request's width; 0 for widths below 1
  DateParts date;
  const FormatRequest* request;
};

}  // namespace kv

#endif
