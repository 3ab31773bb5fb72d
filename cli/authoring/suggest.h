// What the widths of language data give, asked of the module's layout code
// (kvtoolsteps), and the widths and settings that follow from a language's
// names: shared by kestrvol check (which reports what a width cuts),
// check --suggest and init (which compute the rows).
//
// Samples: every month with every weekday, on the latest two-digit day of
// the month from 2010 on that falls on that weekday, so that the two-digit
// year, the day and every name take their longest form.
//
// The computed rows, for each format k and the routine its row names:
//   - the largest width is the smallest from which every wider field shows
//     the same text for every sample (right-aligned, or nothing at all):
//     the format's fullest layout, whole; the date and time at its largest
//     decimals, every decimal shown;
//   - the default width is the same at the default decimals (so the largest
//     width for every format but HUNDFDT);
//   - the smallest width is the smallest from which on no width up to the
//     largest cuts a text or leaves the field blank;
//   - the word-date settings (row 3) and weekday-date settings (row 4): each
//     layout's smallest width is the smallest from which on the layout cuts
//     no date and runs no month name into the day (MonthNameGlue), and
//     at least one more than the layout before it (so every layout is
//     reached); year_mode and the rows' other numbers are kept;
//   - the widths the catalogue fixes (catalogue/fixed_widths.h) are written
//     as fixed; a text they cut is a WidthProblem.
// Numbers 0 (routine), 2, 4 and 6 (decimals) and 7 are kept as loaded;
// HUNDFDT's decimals are read from row 7. Widths are searched up to
// kWidestSearched.
#ifndef KESTRVOL_CLI_AUTHORING_SUGGEST_H
#define KESTRVOL_CLI_AUTHORING_SUGGEST_H

#include <cstdint>
#include <string>
#include <vector>

#include "layouts/tool_steps.h"

namespace kvcli {

// The layouts of the word date and the weekday and word date as messages
// name them ("the month name layout"), by layout number; 0 is no layout.
extern const char* const kWordLayoutNames[kv::kWordDateLayouts];
extern const char* const kWeekLayoutNames[kv::kWeekDateLayouts];

// Whether a format of the loaded rows names routine `routine`.
bool uses_routine(const kv::WorkArea& area, int routine);

struct Sample {
  int month;    // 1 to 12
  int weekday;  // index 0 (Monday) to 6
};
constexpr int kSampleCount = 12 * 7;
Sample sample_at(int i);  // i from 0 to kSampleCount - 1
int64_t sample_day(const Sample& s);
kv::DateParts sample_date(const Sample& s);

// What routine r gives at width w for one sample: the text's length and
// whether (and how) it is cut.
struct Fit {
  int length = 0;  // composed length (date and time: of the whole local text)
  bool cut = false;
  int date_need = 0;  // date and time: the date part's length when it is cut
  int date_area = 0;
  kv::DateTimePlan plan{};  // date and time only
  int kept_decimals = 0;    // date and time: the decimals the field shows
};
// decimals: the date and time's decimals (other routines ignore them).
Fit layout_fit(const kv::WorkArea& area, const uint8_t* mapping, int routine, int w, int decimals,
               const Sample& s);

// Whether the text routine r composes at width w for a sample writes the
// month name straight before the day ("2010 Januar11."): a word run into a
// number, which a reader takes for a typing error. The abbreviation before
// the day is not this, even where it is the whole name ("May"): it is the
// compact form of routine 1 and of the word dates' short layouts
// ("4.Jun16."). Found on the composed text of a copy of the area whose
// month names end in a marker byte: the byte after the marker is the
// byte after the name, so it follows whatever the layouts do with the
// blank before the day.
class MonthNameGlue {
 public:
  explicit MonthNameGlue(const kv::WorkArea& area);
  MonthNameGlue(const MonthNameGlue&) = delete;
  MonthNameGlue& operator=(const MonthNameGlue&) = delete;
  bool glued(const uint8_t* mapping, int routine, int w, const Sample& s) const;

 private:
  kv::WorkArea area_;
  std::vector<uint8_t> names_[12];
};

constexpr int kWidestSearched = 300;

struct WidthProblem {
  int format;
  int width;
  int month;  // 1 to 12 when the month abbreviation of that month is cut; else 0
  std::string what;
};

struct SuggestedRows {
  std::vector<int> rows[kv::kParameterRows];  // row 3: 13 numbers, row 4: 15, others 8
  std::vector<WidthProblem> problems;
};

// The rows for the names of a loaded language (its routines and HUNDFDT's
// decimals as the area holds them; single-byte text).
SuggestedRows suggest_rows(const kv::WorkArea& area, const uint8_t* mapping);

}  // namespace kvcli

#endif
