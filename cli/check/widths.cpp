// check's findings on the widths of a format: for every width from its
// smallest to its largest, what the module's layout code composes for
// every sample date (cli/authoring/suggest.h): a text that is cut, widths
// at which the routine writes nothing, the date and time's time part and
// decimals, and word-date layouts that compose more than the local text.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cli/authoring/suggest.h"
#include "cli/check/language.h"
#include "cli/common/values.h"
#include "layouts/tool_steps.h"

namespace kvcli {
namespace check {

namespace {

constexpr int kLocalText = kv::kLocalTextSize;

Fit fit(LanguageFindings& lang, const LoadedLanguage& loaded, int format, int r, int w,
        const Sample& s) {
  const int decimals = std::max<int>(0, lang.session().descriptor(format).default_decimals);
  return layout_fit(loaded.area, loaded.mapping, r, w, decimals, s);
}

// The field the module writes for the sample's date at width w.
// The date and time routine gets the second count of 08:30:05 that day.
std::string field(LanguageFindings& lang, int format, int r, int w, int64_t day) {
  std::vector<uint8_t> bytes(static_cast<size_t>(w));
  const kv::FormatDescriptor& d = lang.session().descriptor(format);
  const double value = r == kv::kRoutineDateTime ? static_cast<double>(day) * 86400.0 + 30605.0
                                                 : static_cast<double>(day);
  lang.session().format(format, w, std::max<int>(0, d.default_decimals), value, bytes.data());
  return quoted(lang.converter(), bytes.data(), bytes.size());
}

}  // namespace

void width_findings(LanguageFindings& lang, const LoadedLanguage& loaded, int k) {
  const int r = loaded.area.parameters[k][0];
  if (r < 0 || r >= kv::kRoutineCount) return;
  const kv::FormatDescriptor& d = lang.session().descriptor(k);
  const int low = std::max<int>(1, d.min_width);
  int blank_from = -1;
  // The longest composition of each word-date layout, and where.
  std::vector<int> longest(8, 0);
  std::vector<std::pair<int, Sample>> longest_at(8);
  // The date and time: the time parts of each sample at the width below.
  std::vector<int> parts_below(12 * 7, -1);
  const int default_decimals = std::max<int>(0, d.default_decimals);
  // Widths that drop default decimals, as ranges with the same count kept.
  int drop_from = -1, drop_kept = -1;
  auto close_drop = [&](int end) {
    if (drop_from < 0) return;
    const std::string where = drop_from == end ? "width " + std::to_string(end)
                                               : "widths " + std::to_string(drop_from) +
                                                     " to " + std::to_string(end);
    lang.at_format(k, "",
                   where + " write" + (drop_from == end ? "s " : " ") + std::to_string(drop_kept) +
                       " of the " + std::to_string(default_decimals) +
                       " default decimals with the seconds; the others are dropped");
    drop_from = -1;
  };

  auto close_blank = [&](int end) {
    if (blank_from < 0) return;
    const std::string where = blank_from == end ? ", width " + std::to_string(end)
                                                : ", widths " + std::to_string(blank_from) +
                                                      " to " + std::to_string(end);
    lang.at_format(k, where, "the routine writes nothing there; the field stays blank");
    blank_from = -1;
  };

  for (int w = low; w <= d.max_width; ++w) {
    Fit worst;
    Sample worst_sample{1, 0};
    bool any_text = false;
    int fewer_parts = -1, fewer_parts_below = -1;  // the date and time's time parts
    Sample fewer_sample{1, 0};
    int kept_decimals = default_decimals;
    for (int m = 1; m <= 12; ++m) {
      for (int wd = 0; wd < 7; ++wd) {
        const Sample s{m, wd};
        const Fit f = fit(lang, loaded, k, r, w, s);
        any_text = any_text || f.length > 0;
        if (r == kv::kRoutineDateTime) {
          const int parts = kv::time_parts(f.plan);
          int& below = parts_below[static_cast<size_t>((m - 1) * 7 + wd)];
          if (below > parts && fewer_parts < 0) {
            fewer_parts = parts;
            fewer_parts_below = below;
            fewer_sample = s;
          }
          below = parts;
          if (parts == 3) kept_decimals = std::min(kept_decimals, f.kept_decimals);
        }
        const bool worse = f.cut && (!worst.cut || f.length > worst.length ||
                                     f.date_need > worst.date_need);
        if (worse) {
          worst = f;
          worst_sample = s;
        }
        const int layout =
            r == kv::kRoutineWordDate ? static_cast<int>(kv::choose_word_date(loaded.area.word_settings, w))
            : r == kv::kRoutineWeekdayWordDate
                ? static_cast<int>(kv::choose_weekday_word_date(loaded.area.week_settings, w))
                                    : -1;
        if (layout >= 0 && f.length > longest[static_cast<size_t>(layout)]) {
          longest[static_cast<size_t>(layout)] = f.length;
          longest_at[static_cast<size_t>(layout)] = {w, s};
        }
      }
    }
    if (r == kv::kRoutineDateTime) {
      if (fewer_parts >= 0) {
        static const char* const kParts[4] = {"no time", "the hours",
                                              "the hours and minutes",
                                              "the hours, minutes and seconds"};
        const int64_t day = sample_day(fewer_sample);
        lang.at_format(k, ", width " + std::to_string(w),
                       std::string("writes less of the time than the width below it: ") +
                           kParts[fewer_parts] + " against " + kParts[fewer_parts_below] +
                           " at width " + std::to_string(w - 1) + " (" + iso_date(day) +
                           "); the field shows " + field(lang, k, r, w, day));
      }
      if (kept_decimals < default_decimals) {
        if (drop_from >= 0 && kept_decimals != drop_kept) close_drop(w - 1);
        if (drop_from < 0) {
          drop_from = w;
          drop_kept = kept_decimals;
        }
      } else {
        close_drop(w - 1);
      }
    }
    if (!any_text) {
      if (blank_from < 0) blank_from = w;
      continue;
    }
    close_blank(w - 1);
    if (!worst.cut) continue;
    const int64_t day = sample_day(worst_sample);
    std::string what;
    if (worst.date_need > 0) {
      what = "date part cut: " + iso_date(day) + " needs " + std::to_string(worst.date_need) +
             " bytes, the date area holds " + std::to_string(worst.date_area);
    } else {
      what = "text cut: " + iso_date(day) + " needs " + std::to_string(worst.length) +
             " bytes";
      if (worst.length > kLocalText && worst.length <= w) what += " (over 80)";
    }
    lang.at_format(k, ", width " + std::to_string(w),
                   what + "; the field shows " + field(lang, k, r, w, day));
  }
  close_blank(d.max_width);
  close_drop(d.max_width);

  for (size_t layout = 0; layout < longest.size(); ++layout) {
    if (longest[layout] <= kLocalText) continue;
    const char* name = r == kv::kRoutineWordDate ? kWordLayoutNames[layout] : kWeekLayoutNames[layout];
    lang.at_format(k, "",
                   std::string("the ") + name + " layout of routine " + std::to_string(r) +
                       " composes up to " + std::to_string(longest[layout]) + " bytes (" +
                       iso_date(sample_day(longest_at[layout].second)) + " at width " +
                       std::to_string(longest_at[layout].first) +
                       "), more than its 80-byte text: the module keeps the first 80");
  }
}

}  // namespace check
}  // namespace kvcli
