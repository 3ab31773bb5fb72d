// Routine 3: the date in words. The word-date settings of the language data
// choose the layout by width; the first range that holds wins:
//
//   abbrev_width <= w < month_width   month abbreviation, mapped
//   month_width  <= w < short_width   full month name
//   short_width  <= w < long_width    year, entry 39, abbreviation mapped, " ", day, "."
//   long_width   <= w                 year, entry 42, month name, " ", day, "."
//   none                              blank field
//
// At widths 14 to 17 the date layouts lose the blank before the day. The
// text is composed in a bounded text; a composition longer than
// kLocalTextSize keeps its first kLocalTextSize bytes.
#ifndef KESTRVOL_LAYOUTS_WORD_DATE_H
#define KESTRVOL_LAYOUTS_WORD_DATE_H

#include "layouts/compose.h"
#include "layouts/text_builder.h"

namespace kv {

enum class WordDateLayout { kNone, kAbbreviation, kMonth, kShortDate, kLongDate };
constexpr int kWordDateLayouts = 5;

inline WordDateLayout choose_word_date(const WordDateSettings& s, int32_t w) {
  if (s.abbrev_width <= w && w < s.month_width) return WordDateLayout::kAbbreviation;
  if (s.month_width <= w && w < s.short_width) return WordDateLayout::kMonth;
  if (s.short_width <= w && w < s.long_width) return WordDateLayout::kShortDate;
  if (s.long_width <= w) return WordDateLayout::kLongDate;
  return WordDateLayout::kNone;
}

// The layout's text, for the layout that choose_word_date gives for the
// width.
template <typename Text>
KV_ALWAYS_INLINE int32_t compose_word_date_in(const LayoutInput& in, uint8_t* out,
                                              WordDateLayout layout) {
  const WorkArea* area = in.area;
  const WordDateSettings& s = area->word_settings;
  const int32_t w = in.width;
  const int32_t month = in.date.month_number;
  const Name abbreviation = name_at(area, kNameMonthAbbrev + month);
  const Name month_name = name_at(area, kNameMonth + month - 1);

  Text text(out, wide_copy_end(area));
  if (layout == WordDateLayout::kAbbreviation) {
    text.mapped(abbreviation, in.mapping);
  } else if (layout == WordDateLayout::kMonth) {
    text.name(month_name);
  } else if (layout != WordDateLayout::kNone) {
    text.number(in.date.year, 4, s.year_mode);
    if (layout == WordDateLayout::kShortDate) {
      text.name(name_at(area, kNameAfterYearShort));
      text.mapped(abbreviation, in.mapping);
    } else {
      text.name(name_at(area, kNameAfterYearLong));
      text.name(month_name);
    }
    text.byte(kBlank);
    if (w >= 14 && w <= 17 && text.ends_in_blank()) text.drop_last();
    text.number(in.date.day, 2, 0);
    text.byte('.');
  }
  return text.length();
}

// Text is the builder: the routine's BoundedText, or a larger one to see
// how long the layout's text would be without the bound.
template <typename Text = BoundedText>
KV_ALWAYS_INLINE int32_t compose_word_date(const LayoutInput& in, uint8_t* out) {
  return compose_word_date_in<Text>(in, out, choose_word_date(in.area->word_settings, in.width));
}

// The routine's compose step. A date layout whose longest text, as the
// lengths of its names bound it, fits in kLocalTextSize bytes is composed
// by the unbounded builder: the bound would cut nothing, so the text is the
// same, without the tests of room. The longest: five places of year (four,
// and the blank that mode 1 adds below 10), the entry after the year, the
// month's abbreviation or name, the blank, two places of day, the full stop.
KV_ALWAYS_INLINE int32_t compose_word_date_routine(const LayoutInput& in, uint8_t* out) {
  const WorkArea* area = in.area;
  const WordDateLayout layout = choose_word_date(area->word_settings, in.width);
  const int32_t month = in.date.month_number;
  if (layout == WordDateLayout::kShortDate) {
    if (9 + name_at(area, kNameAfterYearShort).length +
            name_at(area, kNameMonthAbbrev + month).length <=
        kLocalTextSize)
      return compose_word_date_in<FieldText>(in, out, layout);
  } else if (layout == WordDateLayout::kLongDate) {
    if (9 + name_at(area, kNameAfterYearLong).length + name_at(area, kNameMonth + month - 1).length <=
        kLocalTextSize)
      return compose_word_date_in<FieldText>(in, out, layout);
  }
  return compose_word_date_in<BoundedText>(in, out, layout);
}

}  // namespace kv

#endif
