/*
 * Holds the table of rows that the benchmark programs walk by index, and builds the strings that
 * name each row in their output and lookups. A row's key starts as row_name, gains the value set
 * in row_label, and the callers then append a peer or a call count, as in "HUNDFDD/w2/full/icu".
 * The benchmark files its timings under such a key and builds it again to find the medians, so
 * both sides must go through row_label.
 */
#include "bench/cases.h"

#include "contract/formats.h"

namespace kvbench {

// The Hungarian glibc month abbreviations have no full stop ("jún"), so the
// strftime and {fmt} texts add the one the module's data carry ("jún.").
const BenchCase kCases[] = {
    {"HUNDFDD", kv::kHundfdd, 2, 0, false, "day", "%e", FmtKind::kDay, "d"},
    {"HUNDFDD", kv::kHundfdd, 11, 0, false, "yyyy.m.d.", "%Y.%-m.%-d.", FmtKind::kNumeric, "y.M.d."},
    {"HUNDFDE", kv::kHundfde, 12, 0, false, "yy.abbr.d.", "%-y.%b.%-d.", FmtKind::kShortAbbrevDate,
     "yy.MMMd."},
    {"HUNDFDE", kv::kHundfde, 14, 0, false, "yyyy.abbr.d.", "%Y.%b.%-d.", FmtKind::kAbbrevDate, "y.MMMd."},
    {"HUNDFDN", kv::kHundfdn, 1, 0, false, "weekday number", "%u", FmtKind::kWeekdayNumber, "e"},
    {"HUNDFDN", kv::kHundfdn, 8, 0, false, "weekday number", "%u", FmtKind::kWeekdayNumber, "e"},
    {"HUNDFWDX", kv::kHundfwdx, 6, 0, false, "month abbr.", "%b.", FmtKind::kMonthAbbrev, "MMM"},
    {"HUNDFWDX", kv::kHundfwdx, 20, 0, false, "yyyy. month d.", "%Y. %B %-d.", FmtKind::kLongDate,
     "y. MMMM d."},
    {"HUNDFWKX", kv::kHundfwkx, 3, 0, false, "weekday abbr.", "%a", FmtKind::kWeekdayAbbrev, "EEE"},
    {"HUNDFWKX", kv::kHundfwkx, 31, 0, false, "yyyy. month d., weekday", "%Y. %B %-d., %A",
     FmtKind::kLongWeekdayDate, "y. MMMM d., EEEE"},
    {"HUNDFMN", kv::kHundfmn, 10, 0, false, "month", "%B", FmtKind::kMonth, "MMMM"},
    {"HUNDFMN", kv::kHundfmn, 20, 0, false, "month", "%B", FmtKind::kMonth, "MMMM"},
    {"HUNDFMY", kv::kHundfmy, 9, 0, false, "yy.abbr.", "%-y.%b.", FmtKind::kShortMonthYear, "yy.MMM"},
    {"HUNDFMY", kv::kHundfmy, 10, 0, false, "yyyy.abbr.", "%Y.%b.", FmtKind::kMonthYear, "y.MMM"},
    {"HUNDFDT", kv::kHundfdt, 12, 0, true, "yy.abbr.d.", "%-y.%b.%-d.", FmtKind::kShortAbbrevDate,
     "yy.MMMd."},
    {"HUNDFDT", kv::kHundfdt, 30, 0, true, "yy.abbr.d. hh:mm:ss", "%-y.%b.%-d. %H:%M:%S",
     FmtKind::kDateTime, "yy.MMMd. HH:mm:ss"},
    {"HUNDFDT", kv::kHundfdt, 30, 2, true, "yy.abbr.d. hh:mm:ss.ff", "%-y.%b.%-d. %H:%M:",
     FmtKind::kDateTimeDecimals, "yy.MMMd. HH:mm:ss.SS"},
    {"HUNDFDT", kv::kHundfdt, 30, 6, true, "yy.abbr.d. hh:mm:ss.ffffff", "%-y.%b.%-d. %H:%M:",
     FmtKind::kDateTimeDecimals, "yy.MMMd. HH:mm:ss.SSSSSS"},
    {"HUNDFDWN", kv::kHundfdwn, 9, 0, false, "weekday", "%A", FmtKind::kWeekday, "EEEE"},
    {"HUNDFDWN", kv::kHundfdwn, 20, 0, false, "weekday", "%A", FmtKind::kWeekday, "EEEE"},
};
// Taken from the array itself, so a new row needs no other edit. It has to stand here because the
// header declares kCases without a bound.
const int kCaseCount = sizeof kCases / sizeof kCases[0];

// Format, width and, for second counts, decimals are all the key carries, so two rows that agree
// in these would share one set of results.
std::string row_name(const BenchCase& c) {
  std::string name = std::string(c.format) + "/w" + std::to_string(c.width);
  // Added even for 0 decimals: the three rows of width 30 become "/w30/d0", "/w30/d2" and
  // "/w30/d6".
  if (c.seconds) name += "/d" + std::to_string(c.decimals);
  return name;
}

std::string row_label(const BenchCase& c, ValueSet set) {
  // The bare name is also what the targets are looked up by, as only the realistic values are
  // judged.
  return set == ValueSet::kFull ? row_name(c) + "/full" : row_name(c);
}

// For display only: several formats share a width such as "20", so this cannot serve as a key.
std::string row_width(const BenchCase& c) {
  std::string width = std::to_string(c.width);
  if (c.seconds) width += "/" + std::to_string(c.decimals);
  return width;
}

}  // namespace kvbench
