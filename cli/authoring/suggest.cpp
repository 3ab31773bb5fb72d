#include "cli/common/values.h"
#include "cli/authoring/suggest.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/fixed_widths.h"
#include "contract/formats.h"
#include "catalogue/loader.h"
#include "host/calendar.h"

namespace kvcli {

// ---------------------------------------------------------------------------
// Samples
// ---------------------------------------------------------------------------
namespace {

int64_t find_sample_day(const Sample& s) {
  for (int64_t year = 2010;; ++year) {
    for (int day = 31; day >= 10; --day) {
      const int64_t count = kvhost::days_from_civil(year, s.month, day);
      const kvhost::CivilDate back = kvhost::civil_from_days(count);
      if (back.month != s.month || back.day != day) continue;
      if (kvhost::weekday_index(count) == s.weekday) return count;
    }
  }
}

}  // namespace

Sample sample_at(int i) { return Sample{i / 7 + 1, i % 7}; }

int64_t sample_day(const Sample& s) {
  static int64_t days[13][7];
  static bool known = false;
  if (!known) {
    for (int m = 1; m <= 12; ++m) {
      for (int k = 0; k < 7; ++k) days[m][k] = find_sample_day(Sample{m, k});
    }
    known = true;
  }
  return days[s.month][s.weekday];
}

kv::DateParts sample_date(const Sample& s) {
  const int64_t day = sample_day(s);
  const kvhost::CivilDate c = kvhost::civil_from_days(day);
  return kv::date_parts(static_cast<double>(day), static_cast<double>(c.year), c.month, c.day);
}

Fit layout_fit(const kv::WorkArea& area, const uint8_t* mapping, int r, int w, int decimals,
               const Sample& s) {
  Fit f;
  const kv::DateParts date = sample_date(s);
  if (r != kv::kRoutineDateTime) {
    f.length = kv::unbounded_length(r, area, mapping, date, w);
    f.cut = f.length > w || (kv::composes_bounded(r) && f.length > kv::kLocalTextSize);
    return f;
  }
  const kv::DateTimePlan p = kv::plan_date_time(area, mapping, date, w, decimals);
  f.plan = p;
  f.length = p.length;
  // Without a time the blank before it is not text: losing it cuts nothing.
  const int text_end = p.time_width > 0 ? p.length : p.time_start - 1;
  // A field that ends inside the decimals drops them: reported as such,
  // not as a cut text.
  f.kept_decimals = p.field_decimals;
  f.cut = p.date_cut || (text_end > w && !p.field_shows_seconds);
  if (p.date_cut) {
    f.date_need = p.date_length;
    f.date_area = p.date_width;
  }
  return f;
}

namespace {

// Ends each month name in the marked copy; no name byte is zero.
constexpr uint8_t kNameEnd = 0;
// Bytes after the marker: a layout copies a short name as 16 bytes at once
// (kv::copy_name), which stays inside the marked name with them.
constexpr size_t kWideCopy = 16;

}  // namespace

MonthNameGlue::MonthNameGlue(const kv::WorkArea& area) : area_(area) {
  for (int m = 0; m < 12; ++m) {
    const kv::Name name = kv::name_at(&area, kv::kNameMonth + m);
    if (name.length <= 0 || name.length >= 255) continue;
    names_[m].push_back(static_cast<uint8_t>(name.length + 1));
    names_[m].insert(names_[m].end(), name.text, name.text + name.length);
    names_[m].push_back(kNameEnd);
    names_[m].resize(names_[m].size() + kWideCopy, kNameEnd);
    area_.name_index[kv::kNameMonth + m] = names_[m].data();
  }
}

bool MonthNameGlue::glued(const uint8_t* mapping, int r, int w, const Sample& s) const {
  if (names_[s.month - 1].empty()) return false;
  uint8_t text[kv::kFieldTextSize + 16];
  const int32_t n = kv::compose_layout(r, area_, mapping, sample_date(s), w, text);
  for (int32_t i = 0; i + 1 < n; ++i) {
    if (text[i] == kNameEnd && text[i + 1] >= '0' && text[i + 1] <= '9') return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------
namespace {

constexpr int16_t kNever = 32767;  // a setting no width reaches

// What every width from 1 to kWidestSearched gives each sample.
struct WidthTable {
  std::vector<Fit> fits;           // [w][sample]
  std::vector<std::string> texts;  // the text the field shows, for routines but 7
  std::vector<bool> glued;         // the text runs the month name into the day

  const Fit& fit(int w, int i) const { return fits[static_cast<size_t>(w * kSampleCount + i)]; }
  const std::string& text(int w, int i) const {
    return texts[static_cast<size_t>(w * kSampleCount + i)];
  }
  bool glues(int w) const {
    for (int i = 0; i < kSampleCount; ++i) {
      if (glued[static_cast<size_t>(w * kSampleCount + i)]) return true;
    }
    return false;
  }
  // check's test of a width: some text, no text cut.
  bool usable(int w) const {
    bool any = false;
    for (int i = 0; i < kSampleCount; ++i) {
      if (fit(w, i).cut) return false;
      any = any || fit(w, i).length > 0;
    }
    return any;
  }
};

WidthTable measure(const kv::WorkArea& area, const uint8_t* mapping, int r, int decimals) {
  WidthTable t;
  const size_t cells = static_cast<size_t>((kWidestSearched + 1) * kSampleCount);
  t.fits.resize(cells);
  t.texts.resize(cells);
  t.glued.resize(cells);
  const MonthNameGlue glue(area);
  uint8_t text[kv::kFieldTextSize];
  for (int w = 1; w <= kWidestSearched; ++w) {
    for (int i = 0; i < kSampleCount; ++i) {
      const Sample s = sample_at(i);
      const size_t cell = static_cast<size_t>(w * kSampleCount + i);
      t.fits[cell] = layout_fit(area, mapping, r, w, decimals, s);
      if (r == kv::kRoutineDateTime) continue;
      const int32_t n = kv::compose_layout(r, area, mapping, sample_date(s), w, text);
      t.texts[cell].assign(reinterpret_cast<const char*>(text), static_cast<size_t>(n));
      t.glued[cell] = glue.glued(mapping, r, w, s);
    }
  }
  return t;
}

// The smallest width from which on every width up to kWidestSearched is
// usable and runs no month name into the day.
int clean_from(const WidthTable& t) {
  int from = kWidestSearched + 1;
  for (int w = kWidestSearched; w >= 1 && t.usable(w) && !t.glues(w); --w) from = w;
  return from;
}

// The smallest width from which every wider field shows the same text (or
// nothing) for every sample, its own texts whole.
int settled_width(const WidthTable& t) {
  // wider_same[w]: every width above w shows what w shows, or nothing.
  for (int w = 1; w <= kWidestSearched; ++w) {
    if (!t.usable(w)) continue;
    bool same = true;
    for (int v = w + 1; v <= kWidestSearched && same; ++v) {
      for (int i = 0; i < kSampleCount && same; ++i) {
        const std::string& wider = t.text(v, i);
        same = wider.empty() || wider == t.text(w, i);
      }
    }
    if (same) return w;
  }
  return kWidestSearched + 1;
}

// The date and time: the smallest width from which on every width shows
// the whole date and hours, minutes and seconds with every decimal.
int whole_time_from(const WidthTable& t, int decimals) {
  int from = kWidestSearched + 1;
  for (int w = kWidestSearched; w >= 1; --w) {
    bool whole = true;
    for (int i = 0; i < kSampleCount && whole; ++i) {
      const Fit& f = t.fit(w, i);
      whole = !f.cut && kv::time_parts(f.plan) == 3 && f.kept_decimals == decimals;
    }
    if (!whole) break;
    from = w;
  }
  return from;
}

// The cuts of the widths lo..hi, one problem per width and month.
void report_cuts(const WidthTable& t, int format, int lo, int hi, std::vector<WidthProblem>* out) {
  for (int w = std::max(lo, 1); w <= std::min(hi, kWidestSearched); ++w) {
    bool any = false;
    for (int m = 1; m <= 12; ++m) {
      for (int k = 0; k < 7; ++k) {
        const Fit& f = t.fit(w, (m - 1) * 7 + k);
        any = any || f.length > 0;
        if (!f.cut) continue;
        const std::string day = iso_date(sample_day(Sample{m, k}));
        const std::string what =
            f.date_need > 0 ? "date part cut: " + day + " needs " + std::to_string(f.date_need) +
                                  " bytes, the date area holds " + std::to_string(f.date_area)
                            : "text cut: " + day + " needs " + std::to_string(f.length) + " bytes";
        out->push_back(WidthProblem{format, w, m, what});
        k = 7;  // one problem per month
      }
    }
    if (!any) out->push_back(WidthProblem{format, w, 0, "the routine writes nothing there"});
  }
}

// Settings for layouts 1 to count (their smallest widths, in order): the
// layout i is forced on by settings 1..i at 0 and the others at kNever.
template <typename Settings, typename Measure>
std::vector<int> layout_widths(int count, Settings* settings, Measure&& measure_layout,
                               const char* const* names, int format,
                               std::vector<WidthProblem>* problems) {
  int16_t* fields = reinterpret_cast<int16_t*>(settings);  // year_mode, then the widths
  std::vector<int> widths;
  int lowest = 1;
  for (int layout = 1; layout <= count; ++layout) {
    for (int i = 1; i <= count; ++i) fields[i] = i <= layout ? 0 : kNever;
    const int from = clean_from(measure_layout());
    if (from > kWidestSearched) {
      problems->push_back(WidthProblem{format, 0, 0,
                                       std::string("the ") + names[layout] +
                                           " layout cuts its text at every width"});
    }
    const int w = std::min(std::max(from, lowest), static_cast<int>(kNever) - 1);
    widths.push_back(w);
    lowest = w + 1;
  }
  for (int i = 1; i <= count; ++i) fields[i] = static_cast<int16_t>(widths[static_cast<size_t>(i - 1)]);
  return widths;
}

}  // namespace

const char* const kWordLayoutNames[kv::kWordDateLayouts] = {
    "no", "month abbreviation", "month name", "short date", "long date"};
const char* const kWeekLayoutNames[kv::kWeekDateLayouts] = {
    "no", "weekday abbreviation", "weekday name", "short date", "medium date", "wide date",
    "long date"};

bool uses_routine(const kv::WorkArea& area, int routine) {
  for (int k = 0; k < kv::kFormatCount; ++k) {
    if (area.parameters[k][0] == routine) return true;
  }
  return false;
}

SuggestedRows suggest_rows(const kv::WorkArea& loaded, const uint8_t* mapping) {
  SuggestedRows out;
  kv::WorkArea area = loaded;  // settings are tried on a copy; the names stay shared
  for (int r = 0; r < kv::kParameterRows; ++r) {
    for (int n = 0; n < kv::kRowNumbers; ++n) out.rows[r].push_back(area.parameters[r][n]);
  }
  // HUNDFDT's decimals as the author set them, made to hold together: the
  // smallest not above the largest, a default outside them the smallest.
  std::vector<int>& date_time = out.rows[kv::kHundfdt];
  if (date_time[2] > date_time[4]) std::swap(date_time[2], date_time[4]);
  if (date_time[6] < date_time[2] || date_time[6] > date_time[4]) date_time[6] = date_time[2];
  const int word_format = kv::kHundfwdx, week_format = kv::kHundfwkx;
  if (uses_routine(area, kv::kRoutineWordDate)) {
    layout_widths(4, &area.word_settings,
                  [&] { return measure(area, mapping, kv::kRoutineWordDate, 0); }, kWordLayoutNames,
                  word_format, &out.problems);
  }
  if (uses_routine(area, kv::kRoutineWeekdayWordDate)) {
    layout_widths(6, &area.week_settings,
                  [&] { return measure(area, mapping, kv::kRoutineWeekdayWordDate, 0); },
                  kWeekLayoutNames, week_format, &out.problems);
  }
  const kv::WordDateSettings& word = area.word_settings;
  const kv::WeekDateSettings& week = area.week_settings;
  for (int v : {word.year_mode, word.abbrev_width, word.month_width, word.short_width,
                word.long_width})
    out.rows[kv::kHundfwdx].push_back(v);
  for (int v : {week.year_mode, week.abbrev_width, week.weekday_width, week.short_width,
                week.medium_width, week.wide_width, week.long_width})
    out.rows[kv::kHundfwkx].push_back(v);

  for (int k = 0; k < kv::kFormatCount; ++k) {
    std::vector<int>& row = out.rows[k];
    const int r = row[0];
    if (r < 0 || r >= kv::kRoutineCount) {
      out.problems.push_back(WidthProblem{k, 0, 0, "the row names no routine (0 to 9)"});
      continue;
    }
    int min = 0, max = 0, def = 0;
    const int default_decimals = k == kv::kHundfdt ? std::max(0, row[6]) : 0;
    const WidthTable t = measure(area, mapping, r, default_decimals);
    if (r == kv::kRoutineDateTime) {
      const int max_decimals = k == kv::kHundfdt ? std::max(default_decimals, row[4]) : 0;
      def = whole_time_from(t, default_decimals);
      max = max_decimals == default_decimals
                ? def
                : whole_time_from(measure(area, mapping, r, max_decimals), max_decimals);
    } else {
      def = max = settled_width(t);
    }
    if (max > kWidestSearched) {
      out.problems.push_back(WidthProblem{k, 0, 0,
                                          "no width up to " + std::to_string(kWidestSearched) +
                                              " shows the whole text"});
      continue;
    }
    // The smallest width: from there on up to the default, nothing is cut.
    min = def;
    while (min > 1 && t.usable(min - 1) && !t.glues(min - 1)) --min;
    kv::apply_fixed_widths(k, &min, &max, &def);
    // A row whose widths hold together: the largest width at least the
    // fixed default or smallest, the default at least the fixed smallest.
    if (k == kv::kHundfmy) {
      max = std::max(max, def);
    } else if (k == kv::kHundfdt) {
      max = std::max(max, min);
      def = std::max(def, min);
    }
    // The widths the catalogue fixes may cut what the names need.
    if (kv::has_fixed_widths(k)) report_cuts(t, k, min, max, &out.problems);
    row[1] = min;
    row[3] = max;
    row[5] = def;
  }
  return out;
}

}  // namespace kvcli
