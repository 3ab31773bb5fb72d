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
// from width 28 on and rule C appends one. The text is composed in a bounded
// text; a composition longer than kLocalTextSize keeps its first
// kLocalTextSize bytes.
#ifndef KESTRVOL_LAYOUTS_WEEKDAY_WORD_DATE_H
#define KESTRVOL_LAYOUTS_WEEKDAY_WORD_DATE_H

#include "layouts/compose.h"
#include "layouts/text_builder.h"

namespace kv {

enum class WeekDateLayout {
  kNone,
  kWeekdayAbbrev,
  kWeekday,
  kShortDate,
  kMediumDate,
  kWideDate,
  kLongDate
};
constexpr int kWeekDateLayouts = 7;

inline WeekDateLayout choose_weekday_word_date(const WeekDateSettings& s, int32_t w) {
  if (s.abbrev_width <= w && w < s.weekday_width) return WeekDateLayout::kWeekdayAbbrev;
  if (s.weekday_width <= w && w < s.short_width) return WeekDateLayout::kWeekday;
  if (s.short_width <= w && w < s.medium_width) return WeekDateLayout::kShortDate;
  if (s.medium_width <= w && w < s.wide_width) return WeekDateLayout::kMediumDate;
  if (s.wide_width <= w && w < s.long_width) return WeekDateLayout::kWideDate;
  if (s.long_width <= w) return WeekDateLayout::kLongDate;
  return WeekDateLayout::kNone;
}

// The layout's text, for the layout that choose_weekday_word_date gives
// for the width and the weekday index k of the day count.
template <typename Text>
KV_ALWAYS_INLINE int32_t compose_weekday_word_date_in(const LayoutInput& in, uint8_t* out,
                                                      WeekDateLayout layout, int k) {
  const WorkArea* area = in.area;
  const WeekDateSettings& s = area->week_settings;
  const int32_t w = in.width;
  const Name weekday = name_at(area, kNameWeekday + k);
  const Name weekday_abbrev = name_at(area, kNameWeekdayAbbrev + k);

  Text text(out, wide_copy_end(area));
  switch (layout) {
    case WeekDateLayout::kNone:
      break;
    case WeekDateLayout::kWeekdayAbbrev:
      text.name(weekday_abbrev);
      break;
    case WeekDateLayout::kWeekday:
      text.name(weekday);
      break;
    default: {
      const int32_t month = in.date.month_number;
      if (layout == WeekDateLayout::kShortDate)
        text.number(two_digit_year(in.date.year), 2, 2);
      else
        text.number(in.date.year, 4, s.year_mode);
      if (layout == WeekDateLayout::kLongDate) {
        text.name(name_at(area, kNameAfterYearLong));
        text.name(name_at(area, kNameMonth + month - 1));
      } else {
        text.name(name_at(area, kNameAfterYearShort));
        text.mapped(name_at(area, kNameMonthAbbrev + month), in.mapping);
        text.name(name_at(area, kNameAfterAbbrev));
      }
      // The blank before the day.
      if (w >= 16 && w <= 27 && text.ends_in_blank()) {
        text.drop_last();
      } else if (layout == WeekDateLayout::kWideDate && w >= 28) {
        text.drop_last();
        text.byte(kBlank);
      } else if (layout == WeekDateLayout::kLongDate) {
        text.byte(kBlank);
      }
      text.number(in.date.day, 2, 0);
      text.bytes(reinterpret_cast<const uint8_t*>("., "), 3);
      const bool short_weekday =
          layout == WeekDateLayout::kShortDate || layout == WeekDateLayout::kMediumDate;
      text.name(short_weekday ? weekday_abbrev : weekday);
      break;
    }
  }
  return text.length();
}

// Text is the builder: the routine's BoundedText, or a larger one to see
// how long the layout's text would be without the bound.
template <typename Text = BoundedText>
KV_ALWAYS_INLINE int32_t compose_weekday_word_date(const LayoutInput& in, uint8_t* out) {
  return compose_weekday_word_date_in<Text>(
      in, out, choose_weekday_word_date(in.area->week_settings, in.width),
      weekday_index(in.date.day_count));
}

// The routine's compose step. A date layout whose longest text, as the
// lengths of its names bound it, fits in kLocalTextSize bytes is composed
// by the unbounded builder: the bound would cut nothing, so the text is the
// same, without the tests of room. The longest: five places of year (four,
// and the blank that mode 1 adds below 10), the entries and the month's
// abbreviation or name, the blank of rule C, two places of day, "., " and
// the weekday's name or abbreviation.
KV_ALWAYS_INLINE int32_t compose_weekday_word_date_routine(const LayoutInput& in, uint8_t* out) {
  const WorkArea* area = in.area;
  const WeekDateLayout layout = choose_weekday_word_date(area->week_settings, in.width);
  const int k = weekday_index(in.date.day_count);
  // The date layouts follow the others in the enumeration.
  if (static_cast<int>(layout) >= static_cast<int>(WeekDateLayout::kShortDate)) {
    const int32_t month = in.date.month_number;
    const bool short_weekday =
        layout == WeekDateLayout::kShortDate || layout == WeekDateLayout::kMediumDate;
    int32_t longest =
        11 + name_at(area, (short_weekday ? kNameWeekdayAbbrev : kNameWeekday) + k).length;
    if (layout == WeekDateLayout::kLongDate)
      longest += name_at(area, kNameAfterYearLong).length +
                 name_at(area, kNameMonth + month - 1).length;
    else
      longest += name_at(area, kNameAfterYearShort).length +
                 name_at(area, kNameMonthAbbrev + month).length +
                 name_at(area, kNameAfterAbbrev).length;
    if (longest <= kLocalTextSize)
      return compose_weekday_word_date_in<FieldText>(in, out, layout, k);
  }
  return compose_weekday_word_date_in<BoundedText>(in, out, layout, k);
}

}  // namespace kv

#endif
