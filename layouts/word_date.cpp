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
// text is composed in an 80-byte local text; a composition longer than that
// keeps its first 80 bytes.
#include "layouts/frame.h"
#include "layouts/layouts.h"
#include "module/services.h"

namespace kv {

namespace {

enum class Layout { kNone, kAbbreviation, kMonth, kShortDate, kLongDate };

Layout choose(const WordDateSettings& s, int32_t w) {
  if (s.abbrev_width <= w && w < s.month_width) return Layout::kAbbreviation;
  if (s.month_width <= w && w < s.short_width) return Layout::kMonth;
  if (s.short_width <= w && w < s.long_width) return Layout::kShortDate;
  if (s.long_width <= w) return Layout::kLongDate;
  return Layout::kNone;
}

}  // namespace

uint32_t KV_CDECL layout_word_date(FormatRequest* request) {
  Frame f;
  uint32_t status;
  if (!frame_open(request, kReadsWorkArea | kSplitsDate, &f, &status)) return status;

  const WordDateSettings& s = f.area->word_settings;
  const int32_t w = f.width;
  const int32_t month = f.month_number;
  const Name abbreviation = name_at(f.area, kNameMonthAbbrev + month);
  const Name month_name = name_at(f.area, kNameMonth + month - 1);
  const uint8_t* mapping = g_host->char_mapping;

  LayoutText local;
  Composer text{local.start(f.width), kLocalTextSize, 0, wide_copy_end(f.area)};
  const Layout layout = choose(s, w);
  if (layout == Layout::kAbbreviation) {
    text.mapped(abbreviation, mapping);
  } else if (layout == Layout::kMonth) {
    text.name(month_name);
  } else if (layout != Layout::kNone) {
    text.number(f.year, 4, s.year_mode);
    if (layout == Layout::kShortDate) {
      text.name(name_at(f.area, kNameAfterYearShort));
      text.mapped(abbreviation, mapping);
    } else {
      text.name(name_at(f.area, kNameAfterYearLong));
      text.name(month_name);
    }
    text.byte(kBlank);
    if (w >= 14 && w <= 17 && text.ends_in_blank()) text.drop_last();
    text.number(f.day, 2, 0);
    text.byte('.');
  }
  return frame_finish(f, local, text.length);
}

}  // namespace kv
