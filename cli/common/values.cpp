// The values of kestrvol show (cli/common/values.h).
#include "cli/common/values.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "contract/formats.h"
#include "cli/common/args.h"
#include "host/arithmetic.h"
#include "host/calendar.h"

namespace kvcli {

namespace {

// Turns an argument of show into a Value and gives the number each format is handed. parse_value
// tries the clock words first, then the @ form, then a lone time of day (recognised only to refuse
// it with a precise message), then the date with its optional time. One index moves through the
// text, so each helper starts where the last one stopped, and every refusal is a UsageError. Days
// and seconds share one day 0, and for_format later picks between them.
constexpr int64_t kSecondsPerDay = 86400;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Exactly `count` digits from text[*i] on.
bool digits(const std::string& text, size_t* i, size_t count, int64_t* out) {
  // On failure *out is untouched, but *i may already have moved past the digits read, so a caller
  // can't retry from its old position.
  int64_t value = 0;
  for (size_t n = 0; n < count; ++n, ++*i) {
    if (*i >= text.size() || !is_digit(text[*i])) return false;
    value = value * 10 + (text[*i] - '0');
  }
  *out = value;
  return true;
}

// Moves *i only on a match, which lets the checks be chained with || and stop at the first
// mismatch.
bool expect(const std::string& text, size_t* i, char c) {
  if (*i >= text.size() || text[*i] != c) return false;
  ++*i;
  return true;
}

[[noreturn]] void bad_value(const std::string& text, const std::string& why) {
  throw UsageError("bad value \"" + text + "\": " + why);
}

// HH:MM, HH:MM:SS or HH:MM:SS.fff from text[i] to its end.
bool is_time_of_day(const std::string& text, size_t i) {
  // Only the shape counts, not the ranges: "25:61" matches too. The index is a copy, so the
  // caller's position stays put.
  int64_t unused;
  if (!digits(text, &i, 2, &unused) || !expect(text, &i, ':') || !digits(text, &i, 2, &unused))
    return false;
  if (i == text.size()) return true;
  if (!expect(text, &i, ':') || !digits(text, &i, 2, &unused)) return false;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i;
  }
  return i == text.size();
}

// What follows the seconds (or their fraction) at text[i]: a zone suffix,
// an offset, a comma before the fraction, or other text. `base` is the
// value up to there, for the message.
[[noreturn]] void bad_tail(const std::string& text, size_t i) {
  // Callers pass an i below text.size(), so text[i] exists and the tail is never empty.
  const std::string base = text.substr(0, i);
  const std::string tail = text.substr(i);
  const char c = text[i];
  if (tail == "Z" || tail == "z")
    bad_value(text, "a zone suffix \"" + tail + "\" is not taken (a host value has no zone): give " +
                        base);
  if ((c == '+' || c == '-') && i + 1 < text.size() && is_digit(text[i + 1]))
    bad_value(text, "an offset \"" + tail +
                        "\" is not taken (a host value has no zone): give the time without it, " +
                        base);
  if (c == ',' && i + 1 < text.size() && is_digit(text[i + 1]))
    bad_value(text, "a comma before the fraction of a second: write \".\", " + base + "." +
                        text.substr(i + 1));
  if (c == '.') bad_value(text, "expected digits after \".\"");
  bad_value(text, "unexpected text \"" + tail + "\" after the seconds");
}

Value from_clock(const std::string& word) {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) throw UsageError("the machine's clock cannot be read");
  const int64_t unix_second = static_cast<int64_t>(now);
  Value v;
  // The clock counts from 1970-01-01, so that date's day count is added. A clock reading of 90061
  // is one day after it, with 3661 seconds left over, 01:01:01.
  v.day = kvhost::days_from_civil(1970, 1, 1) + kvhost::floor_div(unix_second, kSecondsPerDay);
  if (word == "today") {
    v.kind = Value::kDate;
    v.text = "today (" + iso_date(v.day) + " UTC)";
  } else {
    v.kind = Value::kDateTime;
    v.second = v.day * kSecondsPerDay + (unix_second - kvhost::floor_div(unix_second, kSecondsPerDay) *
                                                           kSecondsPerDay);
    v.text = "now (" + iso_date_time(v.second) + " UTC)";
  }
  return v;
}

}  // namespace

std::string iso_date(int64_t day) {
  const kvhost::CivilDate d = kvhost::civil_from_days(day);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(d.year), d.month,
                d.day);
  return text;
}

std::string iso_date_time(int64_t second) {
  // Floor division keeps of_day within 0 to 86399 for negative counts as well: second -1 is day -1
  // at 23:59:59, where plain division would give a negative time.
  const int64_t day = kvhost::floor_div(second, kSecondsPerDay);
  const int64_t of_day = second - day * kSecondsPerDay;
  char text[24];
  std::snprintf(text, sizeof text, "T%02d:%02d:%02d", static_cast<int>(of_day / 3600),
                static_cast<int>(of_day / 60 % 60), static_cast<int>(of_day % 60));
  return iso_date(day) + text;
}

Value parse_value(const std::string& text, const std::string& previous) {
  if (text == "now" || text == "today") return from_clock(text);
  Value v;
  v.text = text;
  // strtod decides what a number is, so exponents and signs are taken. end == start catches a lone
  // "@", and the check on *end catches trailing text as in "@12x".
  if (!text.empty() && text[0] == '@') {
    v.kind = Value::kRaw;
    const char* start = text.c_str() + 1;
    char* end = nullptr;
    v.raw = std::strtod(start, &end);
    if (end == start || *end != '\0') bad_value(text, "@ must be followed by a number");
    return v;
  }
  // Tested before the date, as "10:20" would otherwise get only the general message about the
  // expected forms.
  if (is_time_of_day(text, 0)) {
    bool after_date = false;
    if (!previous.empty() && previous != "today") {
      try {
        // The empty second argument ends the recursion after one level. A previous argument that
        // does not parse just leaves after_date false, so this text's own error is the one
        // reported.
        after_date = parse_value(previous, "").kind == Value::kDate;
      } catch (const UsageError&) {
      }
    }
    if (after_date)
      bad_value(text, "a time of day as an argument of its own: join it to the date before it with "
                      "\"T\", " + previous + "T" + text);
    bad_value(text, "a time of day without its date: give YYYY-MM-DDTHH:MM:SS");
  }
  // The year: four digits or more (years past 9999 lie in the date range).
  size_t i = 0;
  int64_t year = 0;
  // At most nine digits are read, which bounds the year; a tenth digit then fails the test for "-"
  // below.
  while (i < text.size() && is_digit(text[i]) && i < 9) {
    year = year * 10 + (text[i] - '0');
    ++i;
  }
  int64_t month = 0;
  int64_t day = 0;
  if (i < 4 || !expect(text, &i, '-') || !digits(text, &i, 2, &month) || !expect(text, &i, '-') ||
      !digits(text, &i, 2, &day)) {
    bad_value(text, "expected YYYY-MM-DD, YYYY-MM-DDTHH:MM:SS[.fff], @NUMBER, now or today");
  }
  if (month < 1 || month > 12 || day < 1 || day > 31) bad_value(text, "no such date");
  v.day = kvhost::days_from_civil(year, static_cast<int>(month), static_cast<int>(day));
  const kvhost::CivilDate back = kvhost::civil_from_days(v.day);
  // 2023-02-30 passes the range test above; a day its month lacks shows up as a different date
  // when the day count is converted back.
  if (back.year != year || back.month != month || back.day != day) bad_value(text, "no such date");
  if (i == text.size()) {
    v.kind = Value::kDate;
    return v;
  }
  // The hint is given only when a whole time follows the blank; other text falls through to the
  // general message below.
  if ((text[i] == ' ' || text[i] == '\t') && is_time_of_day(text, i + 1))
    bad_value(text, "a blank between the date and the time: join them with \"T\", " +
                        text.substr(0, i) + "T" + text.substr(i + 1));
  int64_t hour = 0;
  int64_t minute = 0;
  int64_t second = 0;
  if (!expect(text, &i, 'T') || !digits(text, &i, 2, &hour) || !expect(text, &i, ':') ||
      !digits(text, &i, 2, &minute) || !expect(text, &i, ':') || !digits(text, &i, 2, &second)) {
    bad_value(text, "expected YYYY-MM-DDTHH:MM:SS[.fff] after the date");
  }
  if (hour > 23 || minute > 59 || second > 59) bad_value(text, "no such time of day");
  v.kind = Value::kDateTime;
  // 10:20:30 adds 36000 + 1200 + 30 = 37230 seconds to the day's midnight.
  v.second = v.day * kSecondsPerDay + hour * 3600 + minute * 60 + second;
  if (i < text.size()) {
    const size_t dot = i;
    if (text[i] != '.' || i + 1 == text.size() || !is_digit(text[i + 1])) bad_tail(text, i);
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i != text.size()) bad_tail(text, i);
    // For ".250" starting at index 19, i ends at 23 and the count is 3: trailing zeros count,
    // which the double alone could not tell.
    v.fraction_digits = static_cast<int>(i - dot - 1);
    v.fraction = std::strtod(("0" + text.substr(dot)).c_str(), nullptr);
  }
  return v;
}

double Value::for_format(int format) const {
  const bool seconds = format == kv::kHundfdt;  // HUNDFDT counts seconds
  switch (kind) {
    case kDate:
      // A date without a time becomes its midnight in seconds.
      return seconds ? static_cast<double>(day) * kSecondsPerDay : static_cast<double>(day);
    case kDateTime:
      // Formats other than HUNDFDT get the day alone; the time of day is dropped.
      return seconds ? static_cast<double>(second) + fraction : static_cast<double>(day);
    case kRaw:
      break;
  }
  // A raw value goes to every format as typed, with no scaling between days and seconds.
  return raw;
}

}  // namespace kvcli
