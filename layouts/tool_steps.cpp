/*
 * Runs the layouts' compose steps on numbers the caller gives, with no request frame. A caller
 * builds the date with date_parts, composes its text into a buffer of its own, then hands text and
 * length to finish_layout, which cuts and right-aligns it. plan_date_time chains the same two
 * steps inside the date and time's area planning. Nothing is kept between calls.
 */
#include "layouts/tool_steps.h"

#include "contract/formats.h"
#include "layouts/month_abbrev_date.h"
#include "layouts/month_name.h"
#include "layouts/month_year.h"
#include "layouts/numeric_dmy.h"
#include "layouts/numeric_ymd.h"
#include "layouts/weekday_name.h"
#include "layouts/weekday_number.h"

namespace kv {

bool composes_bounded(int routine) {
  return routine == kRoutineWordDate || routine == kRoutineWeekdayWordDate ||
         routine == kRoutineDateTime;
}

// Both forms of a number must be filled: weekday_index is given day_count, the numeric layouts
// read month, and the name lookups read month_number.
DateParts date_parts(double day_count, double year, int32_t month, double day) {
  DateParts d = {};
  d.value = day_count;
  d.day_count = day_count;
  d.year = year;
  d.month = month;
  d.day = day;
  d.month_number = month;
  return d;
}

namespace {

// What the frame hands a compose step, from the tool's numbers.
LayoutInput model_input(const WorkArea& area, const uint8_t* mapping, const DateParts& date,
                        int32_t w) {
  LayoutInput in = {};
  in.area = &area;
  in.mapping = mapping;
  // A negative width counts as 0, so -3 composes what 0 does.
  in.width = w > 0 ? w : 0;
  in.date = date;
  return in;
}

}  // namespace

int32_t compose_layout(int routine, const WorkArea& area, const uint8_t* mapping,
                       const DateParts& date, int32_t w, uint8_t* text) {
  const LayoutInput in = model_input(area, mapping, date, w);
  switch (routine) {
    case kRoutineNumericYmd: return compose_numeric_ymd(in, text);
    case kRoutineMonthAbbrevDate: return compose_month_abbrev_date(in, text);
    case kRoutineWeekdayNumber: return compose_weekday_number(in, text);
    case kRoutineWordDate: return compose_word_date(in, text);
    case kRoutineWeekdayWordDate: return compose_weekday_word_date(in, text);
    case kRoutineMonthName: return compose_month_name(in, text);
    case kRoutineMonthYear: return compose_month_year(in, text);
    case kRoutineWeekdayName: return compose_weekday_name(in, text);
    case kRoutineNumericDmy: return compose_numeric_dmy(in, text);
    default: return 0;
  }
}

namespace {

using LongText = TextBuilder<kUnboundedTextSize, true>;

}  // namespace

int32_t compose_unbounded(int routine, const WorkArea& area, const uint8_t* mapping,
                          const DateParts& date, int32_t w, uint8_t* text) {
  const LayoutInput in = model_input(area, mapping, date, w);
  // LongText still tests for room, but against kUnboundedTextSize; the other routines compose just
  // as in compose_layout.
  if (routine == kRoutineWordDate) return compose_word_date<LongText>(in, text);
  if (routine == kRoutineWeekdayWordDate) return compose_weekday_word_date<LongText>(in, text);
  return compose_layout(routine, area, mapping, date, w, text);
}

int32_t unbounded_length(int routine, const WorkArea& area, const uint8_t* mapping,
                         const DateParts& date, int32_t w) {
  uint8_t text[kUnboundedTextSize];
  // A word date of 95 bytes answers 95 here, where BoundedText would stop at 80.
  return compose_unbounded(routine, area, mapping, date, w, text);
}

void finish_layout(const uint8_t* text, int32_t length, int32_t w, uint8_t* field) {
  place_in_field(text, length, field, w);
}

DateTimePlan plan_date_time(const WorkArea& area, const uint8_t* mapping, const DateParts& date,
                            int32_t w, int32_t decimals) {
  DateTimePlan p = {};
  p.date_routine = date_part_routine(&area);
  // Abbreviations are indexed by the month number itself, full names by the number less 1.
  const int32_t abbrev_length = name_at(&area, kNameMonthAbbrev + date.month_number).length;
  uint8_t text[kFieldTextSize];
  // Only the base part is assigned, so the date_length that the callback stores during the call
  // survives. The callback needs a date_width of 1 to 16, since field holds 16 bytes and its last
  // shown byte is read.
  static_cast<DateTimeAreas&>(p) =
      plan_date_time_areas(w, decimals, abbrev_length, [&](int32_t date_width) {
        p.date_length = compose_layout(p.date_routine, area, mapping, date, date_width, text);
        uint8_t field[16];
        finish_layout(text, p.date_length, date_width, field);
        return field[date_width - 1];
      });
  // A date text one byte too long loses only its final full stop when the
  // routine adds one back.
  p.date_cut = p.date_length > p.date_width &&
               !(p.date_length == p.date_width + 1 && text[p.date_length - 1] == '.' && p.adds_stop);
  return p;
}

int time_parts(const DateTimeAreas& plan) {
  // Widths other than 0, 2 and 5 count as three parts, so 8 gives 3.
  return plan.time_width == 0 ? 0 : plan.time_width == 2 ? 1 : plan.time_width == 5 ? 2 : 3;
}

}  // namespace kv
