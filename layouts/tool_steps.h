// The routines' own steps outside the frame, for the tools: the compose
// steps, layout choices and the date and time's plan, run on numbers the
// caller gives instead of inside the frame. Built into the tools (library
// kvtoolsteps), not into the module. Every answer follows from the code the
// routines run.
#ifndef KESTRVOL_LAYOUTS_TOOL_STEPS_H
#define KESTRVOL_LAYOUTS_TOOL_STEPS_H

#include "layouts/compose.h"
#include "layouts/date_time.h"
#include "layouts/text_builder.h"
#include "layouts/weekday_word_date.h"
#include "layouts/word_date.h"

namespace kv {

// Whether routine r keeps at most kLocalTextSize bytes of what it composes
// (the word dates and the date and time).
bool composes_bounded(int routine);

// The date parts a routine works on for a day count whose host split is
// year, month (1 to 12) and day.
DateParts date_parts(double day_count, double year, int32_t month, double day);

// The uncut text routine r composes at width w for the date, into text
// (room for kFieldTextSize bytes); answers its length. Routine 7 (which
// composes through the host) and numbers outside 0 to 9 answer 0. mapping
// is the host's character mapping table (256 bytes).
int32_t compose_layout(int routine, const WorkArea& area, const uint8_t* mapping,
                       const DateParts& date, int32_t w, uint8_t* text);

// The length routine r's layout at width w gives the date without the
// kLocalTextSize bound of the word dates: more than kLocalTextSize when the
// routine keeps only the first kLocalTextSize bytes. Otherwise as
// compose_layout.
int32_t unbounded_length(int routine, const WorkArea& area, const uint8_t* mapping,
                         const DateParts& date, int32_t w);

// Room for every text compose_unbounded writes: five names of at most 255
// bytes, a year, a day and marks.
constexpr int32_t kUnboundedTextSize = 2048;

// The text routine r's layout composes at width w for the date without the
// kLocalTextSize bound of the word dates, into text (room for
// kUnboundedTextSize bytes); answers its length. The text the routine keeps
// is its first bytes. Otherwise as compose_layout.
int32_t compose_unbounded(int routine, const WorkArea& area, const uint8_t* mapping,
                          const DateParts& date, int32_t w, uint8_t* text);

// The w bytes the routine writes into its field from that text.
void finish_layout(const uint8_t* text, int32_t length, int32_t w, uint8_t* field);

// What the date and time writes at width w with the decimals asked for: its
// areas by the routine's own plan, and the date part in its area.
struct DateTimePlan : DateTimeAreas {
  int32_t date_routine;  // the routine of the date part (date_part_routine)
  int32_t date_length;   // the date routine's uncut text at the date area's width
  bool date_cut;         // the date area does not show the whole date part
};

DateTimePlan plan_date_time(const WorkArea& area, const uint8_t* mapping, const DateParts& date,
                            int32_t w, int32_t decimals);

// The time parts of a plan: 0 none, 1 hours, 2 hours and minutes, 3 hours,
// minutes and seconds.
int time_parts(const DateTimeAreas& plan);

}  // namespace kv

#endif
