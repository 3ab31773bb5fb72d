// Routine 4: the weekday, alone or with the date in words. The weekday-date
// settings of the language data choose the layout by width; the first range
// that holds wins:
//
//   abbrev_width  <= w < weekday_width  weekday abbreviation
//   weekday_width <= w < short_width    weekday name
//   short_width   <= w < medium_width   yy 39 abbrev 40 [A] d "., " weekday abbreviation
//   medium_width  <= w < wide_width     yyyy 39 abbrev 40 [A] d "., " weekday abbreviation
//   wide_width    <= w < long_width     yyyy 39 abbrev 40 [B] d "., " weekday name
//   long_width    <= w                  yyyy 42 month name [C] d "., " weekday name
//   none                                blank field
//
// (39, 40, 42: those name entries; abbrev: the month abbreviation, mapped.)
// The blank rules A, B and C act on the last byte before the day: at widths
// 16 to 27 a blank there is dropped; otherwise rule B makes that byte a blank
// from width 28 on and rule C appends one. The text is composed in an 80-byte
// local text; a composition longer than that keeps its first 80 bytes.
#include "layouts/frame.h"
#include "layouts/layouts.h"
#include "module/services.h"

namespace kv {

namespace {

enum class Layout { kNone, kWeekdayAbbrev, kWeekday, kShortDate, kMediumDate, kWideDate, kLongDate };

Layout choose(const WeekDateSettings& s, int32_t w) {
  if (s.abbrev_width <= w && w < s.weekday_width) return Layout::kWeekdayAbbrev;
  if (s.weekday_width <= w && w < s.short_width) return Layout::kWeekday;
  if (s.short_width <= w && w < s.medium_width) return Layout::kShortDate;
  if (s.medium_width <= w && w < s.wide_width) return Layout::kMediumDate;
  if (s.wide_width <= w && w < s.long_width) return Layout::kWideDate;
  if (s.long_width <= w) return Layout::kLongDate;
  return Layout::kNone;
}

// The blank before the day.
void blank_rule(Composer& text, Layout layout, int32_t w) {
  if (w >= 16 && w <= 27 && text.ends_in_blank()) {
    text.drop_last();
  } else if (layout == Layout::kWideDate && w >= 28) {
    text.drop_last();
    text.byte(kBlank);
  } else if (layout == Layout::kLongDate) {
    text.byte(kBlank);
  }
}

}  // namespace

uint32_t KV_CDECL layout_weekday_word_date(FormatRequest* request) {
  Frame f;
  uint32_t status;
  if (!frame_open(request, kReadsWorkArea | kSplitsDate, &f, &status)) return status;

  const WeekDateSettings& s = f.area->week_settings;
  const int32_t w = f.width;
  const int k = weekday_index(f.value);
  const Name weekday = name_at(f.area, kNameWeekday + k);
  const Name weekday_abbrev = name_at(f.area, kNameWeekdayAbbrev + k);

  LayoutText local;
  Composer text{local.start(f.width), kLocalTextSize, 0, wide_copy_end(f.area)};
  const Layout layout = choose(s, w);
  switch (layout) {
    case Layout::kNone:
      break;
    case Layout::kWeekdayAbbrev:
      text.name(weekday_abbrev);
      break;
    case Layout::kWeekday:
      text.name(weekday);
      break;
    default: {
      const int32_t month = f.month_number;
      if (layout == Layout::kShortDate)
        text.number(two_digit_year(f.year), 2, 2);
      else
        text.number(f.year, 4, s.year_mode);
      if (layout == Layout::kLongDate) {
        text.name(name_at(f.area, kNameAfterYearLong));
        text.name(name_at(f.area, kNameMonth + month - 1));
      } else {
        text.name(name_at(f.area, kNameAfterYearShort));
        text.mapped(name_at(f.area, kNameMonthAbbrev + month), g_host->char_mapping);
        text.name(name_at(f.area, kNameAfterAbbrev));
      }
      blank_rule(text, layout, w);
      text.number(f.day, 2, 0);
      text.bytes(reinterpret_cast<const uint8_t*>("., "), 3);
      const bool short_weekday = layout == Layout::kShortDate || layout == Layout::kMediumDate;
      text.name(short_weekday ? weekday_abbrev : weekday);
      break;
    }
  }
  return frame_finish(f, local, text.length);
}

}  // namespace kv
