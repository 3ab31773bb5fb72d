// check's findings on what the module loaded from the rows: the routine
// each row names, layout settings that do not ascend, and each format
// descriptor's widths and decimals.
#include <functional>
#include <string>
#include <vector>

#include "cli/authoring/suggest.h"
#include "cli/check/language.h"
#include "cli/common/output.h"
#include "host/format_names.h"
#include "layouts/tool_steps.h"

namespace kvcli {
namespace check {

// Works on the rows as loaded, where the first number of row k is the routine of format k. A
// negative number is possible because the loader keeps 16 bits, hence the test at both ends.
void routine_findings(LanguageFindings& lang, const LoadedLanguage& loaded) {
  for (int k = 0; k < kv::kFormatCount; ++k) {
    const int r = loaded.area.parameters[k][0];
    if (r < 0 || r >= kv::kRoutineCount) {
      lang.at_message(k, "row " + std::to_string(k) + " names routine " + std::to_string(r) +
                             ", not one of 0 to 9: format " + kvhost::format_name(k) +
                             " writes stars with status " + hex_status(kv::kStatusNotServed));
    }
  }
  // Routine 7 is within the range tested above, so row 1 needs a test of its own.
  if (loaded.area.parameters[1][0] == kv::kRoutineDateTime) {
    lang.at_message(1, "row 1 names routine 7 (date and time), which would write its own date "
                       "part: the date part of HUNDFDT uses routine 1 instead");
  }
}

namespace {

// Settings that do not ascend leave a layout that no width reaches.
void ascending_findings(LanguageFindings& lang, int row, const std::vector<int>& v, int first,
                        const char* const* names, const char* which,
                        const std::function<int(int)>& choose) {
  // Equal neighbours count as not ascending: 6 12 12 20 fails at the third value.
  bool ascending = true;
  for (size_t i = 1; i < v.size(); ++i) ascending = ascending && v[i - 1] < v[i];
  if (ascending) return;
  // Indexed by layout number, with the layouts below first included so that choose's answer can be
  // used directly. choose must answer from 0 to first + v.size() - 1, or the write falls outside
  // the vector.
  std::vector<bool> reached(first + v.size(), false);
  // Rather than reason about the order, this asks the chooser for every positive width of 16 bits
  // and notes what it picks. Settings out of order that still leave each layout reachable
  // therefore give no finding.
  for (int w = 1; w <= 32767; ++w) reached[static_cast<size_t>(choose(w))] = true;
  std::string values;
  for (size_t i = 0; i < v.size(); ++i) values += (i ? " " : "") + std::to_string(v[i]);
  for (size_t layout = static_cast<size_t>(first); layout < reached.size(); ++layout) {
    if (reached[layout]) continue;
    lang.at_message(row, std::string("the ") + which + " settings do not ascend (" + values +
                             "): the " + names[layout] + " layout is never chosen");
  }
}

}  // namespace

// Settings are checked only when a format of the language uses their routine. The lists must
// follow the order of the layout enumeration from the layout given as first, because a layout's
// number is also its index into the names. year_mode is left out, as it is not a width.
void setting_findings(LanguageFindings& lang, const LoadedLanguage& loaded) {
  const kv::WordDateSettings& word = loaded.area.word_settings;
  const kv::WeekDateSettings& week = loaded.area.week_settings;
  if (uses_routine(loaded.area, kv::kRoutineWordDate)) {
    ascending_findings(
        lang, 3, {word.abbrev_width, word.month_width, word.short_width, word.long_width},
        static_cast<int>(kv::WordDateLayout::kAbbreviation), kWordLayoutNames, "word-date",
        [&](int w) { return static_cast<int>(kv::choose_word_date(word, w)); });
  }
  if (uses_routine(loaded.area, kv::kRoutineWeekdayWordDate)) {
    ascending_findings(
        lang, 4,
        {week.abbrev_width, week.weekday_width, week.short_width, week.medium_width,
         week.wide_width, week.long_width},
        static_cast<int>(kv::WeekDateLayout::kWeekdayAbbrev), kWeekLayoutNames, "weekday-date",
        [&](int w) { return static_cast<int>(kv::choose_weekday_word_date(week, w)); });
  }
}

// Tests the widths and then the decimals of format k, so one format can give several findings. The
// descriptor comes from the session, which must therefore hold this language when the function is
// called.
void descriptor_findings(LanguageFindings& lang, int k) {
  const kv::FormatDescriptor& d = lang.session().descriptor(k);
  const std::string widths =
      "widths " + std::to_string(d.min_width) + " to " + std::to_string(d.max_width);
  if (d.min_width < 1)
    lang.at_message(k, std::string("format ") + kvhost::format_name(k) + ": smallest width " +
                           std::to_string(d.min_width) + " is below 1");
  // The default is tested only when the range is not empty, since no default could lie within an
  // empty one. Widths 8 to 5 with default 6 give one finding; widths 0 to 10 with default 12 give
  // two, one for the smallest width and one for the default.
  if (d.min_width > d.max_width) {
    lang.at_message(k, std::string("format ") + kvhost::format_name(k) + ": smallest width " +
                           std::to_string(d.min_width) + " lies above the largest, " +
                           std::to_string(d.max_width) + ": the format has no width");
  } else if (d.default_width < d.min_width || d.default_width > d.max_width) {
    lang.at_message(k, std::string("format ") + kvhost::format_name(k) + ": default width " +
                           std::to_string(d.default_width) + " lies outside its " + widths);
  }
  // Decimals follow the same pattern, but have no test for a lowest value of their own.
  if (d.min_decimals > d.max_decimals) {
    lang.at_message(k, std::string("format ") + kvhost::format_name(k) + ": smallest decimals " +
                           std::to_string(d.min_decimals) + " lie above the largest, " +
                           std::to_string(d.max_decimals));
  } else if (d.default_decimals < d.min_decimals || d.default_decimals > d.max_decimals) {
    lang.at_message(k, std::string("format ") + kvhost::format_name(k) + ": default decimals " +
                           std::to_string(d.default_decimals) + " lie outside its decimals " +
                           std::to_string(d.min_decimals) + " to " +
                           std::to_string(d.max_decimals));
  }
}

}  // namespace check
}  // namespace kvcli
