// check's findings on the widths of a format: for every width from its
// smallest to its largest, what the module's layout code composes for
// every sample date (cli/authoring/suggest.h): a text that is cut, widths
// at which the routine writes nothing, the date and time's time part and
// decimals, and word-date layouts that compose more than the local text.
//
// Bounded on any data: a finding at consecutive widths with the same cause
// is one line ("widths A to B"), a field is quoted to at most
// kQuotedFieldBytes, and each kind of finding has at most kMostWidthRanges
// lines a format, then one that counts the rest. check's output and memory
// thus grow with the data's size, not with the square of their widths.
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
// A field longer than this is quoted as its first and its last half of it.
constexpr size_t kQuotedFieldBytes = 64;
// Lines of one kind of width finding for one format, at most.
constexpr int kMostWidthRanges = 32;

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
  if (bytes.size() <= kQuotedFieldBytes) return quoted(lang.converter(), bytes.data(), bytes.size());
  const size_t half = kQuotedFieldBytes / 2;
  return quoted(lang.converter(), bytes.data(), half) + " ... " +
         quoted(lang.converter(), bytes.data() + bytes.size() - half, half) + " (" +
         std::to_string(bytes.size()) + " bytes)";
}

// One kind of finding over a format's widths, folded: consecutive widths
// with the same cause give one line, at most kMostWidthRanges lines, then
// one that counts the rest. The field is shown at a range's first width
// (made only then: a field is as long as its width).
class WidthRanges {
 public:
  // shown(w, day), given to add: the field at width w for the day, quoted.
  WidthRanges(LanguageFindings& lang, int format) : lang_(lang), format_(format) {}

  // A finding at width w: `what` its cause (the same text means the same
  // cause), day the date whose field it shows; `what_at_one` the cause as
  // a line of one width says it (when it names that width).
  template <typename Shown>
  void add(int w, const std::string& what, int64_t day, Shown shown,
           const std::string& what_at_one = std::string()) {
    if (open_ && w == last_ + 1 && what == what_) {
      last_ = w;
      return;
    }
    close();
    open_ = true;
    first_ = last_ = w;
    what_ = what;
    what_at_one_ = what_at_one.empty() ? what : what_at_one;
    if (lines_ < kMostWidthRanges) field_ = shown(w, day);
  }

  // Ends the open range, and after the last width the count of those not
  // shown.
  void close() {
    if (!open_) return;
    open_ = false;
    if (lines_ < kMostWidthRanges) {
      ++lines_;
      if (first_ == last_) {
        lang_.at_format(format_, ", width " + std::to_string(first_),
                        what_at_one_ + "; the field shows " + field_);
      } else {
        lang_.at_format(format_, ", widths " + std::to_string(first_) + " to " + std::to_string(last_),
                        what_ + "; at width " + std::to_string(first_) + " the field shows " + field_);
      }
      return;
    }
    if (hidden_ == 0) hidden_first_ = first_;
    hidden_ += 1;
    hidden_last_ = last_;
  }
  void finish() {
    close();
    if (hidden_ == 0) return;
    lang_.at_format(format_, ", widths " + std::to_string(hidden_first_) + " to " +
                                 std::to_string(hidden_last_),
                    std::to_string(hidden_) + " more findings like those above, not shown (" +
                        std::to_string(kMostWidthRanges) + " are shown a format)");
    hidden_ = 0;
  }

 private:
  LanguageFindings& lang_;
  int format_;
  bool open_ = false;
  int first_ = 0, last_ = 0;
  std::string what_, what_at_one_, field_;
  int lines_ = 0;
  int hidden_ = 0, hidden_first_ = 0, hidden_last_ = 0;
};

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

  const auto shown = [&](int w, int64_t day) { return field(lang, k, r, w, day); };
  WidthRanges cuts(lang, k), fewer_times(lang, k);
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
        const std::string fewer = std::string("writes less of the time than the width below it: ") +
                                  kParts[fewer_parts] + " against " + kParts[fewer_parts_below];
        fewer_times.add(w, fewer + " (" + iso_date(day) + ")", day, shown,
                        fewer + " at width " + std::to_string(w - 1) + " (" + iso_date(day) + ")");
      } else {
        fewer_times.close();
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
    if (!worst.cut) {
      cuts.close();
      continue;
    }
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
    cuts.add(w, what, day, shown);
  }
  close_blank(d.max_width);
  close_drop(d.max_width);
  cuts.finish();
  fewer_times.finish();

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
