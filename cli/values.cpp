// The values of kestrvol show (cli/values.h).
#include "cli/values.h"

#include <cstdlib>

#include "catalogue/formats.h"
#include "cli/args.h"
#include "host/calendar.h"

namespace kvcli {

namespace {

// Exactly `count` digits from text[*i] on.
bool digits(const std::string& text, size_t* i, size_t count, int64_t* out) {
  // On failure *out keeps its old value and *i stays at the character that did not fit.
  int64_t value = 0;
  for (size_t n = 0; n < count; ++n, ++*i) {
    if (*i >= text.size() || text[*i] < '0' || text[*i] > '9') return false;
    value = value * 10 + (text[*i] - '0');
  }
  *out = value;
  return true;
}

// Moves *i on only when the character matches, so a failed call leaves the position for the next
// test.
bool expect(const std::string& text, size_t* i, char c) {
  if (*i >= text.size() || text[*i] != c) return false;
  ++*i;
  return true;
}

[[noreturn]] void bad_value(const std::string& text, const char* why) {
  throw UsageError("bad value \"" + text + "\": " + why);
}

}  // namespace

// Tries the @ form first, then reads the date from left to right with i as the shared position.
// What follows the date decides between kDate and kDateTime.
Value parse_value(const std::string& text) {
  Value v;
  v.text = text;
  if (!text.empty() && text[0] == '@') {
    v.kind = Value::kRaw;
    const char* start = text.c_str() + 1;
    char* end = nullptr;
    v.raw = std::strtod(start, &end);
    // The first test catches a lone "@", the second catches text left after the number, as in
    // "@12x".
    if (end == start || *end != '\0') bad_value(text, "@ must be followed by a number");
    return v;
  }
  // The year: four digits or more (years past 9999 lie in the date range).
  size_t i = 0;
  int64_t year = 0;
  // Stops after nine digits, which keeps year small; a tenth digit then fails the test for "-".
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i < 9) {
    year = year * 10 + (text[i] - '0');
    ++i;
  }
  int64_t month = 0;
  int64_t day = 0;
  if (i < 4 || !expect(text, &i, '-') || !digits(text, &i, 2, &month) || !expect(text, &i, '-') ||
      !digits(text, &i, 2, &day)) {
    bad_value(text, "expected YYYY-MM-DD, YYYY-MM-DDTHH:MM:SS[.fff] or @NUMBER");
  }
  if (month < 1 || month > 12 || day < 1 || day > 31) bad_value(text, "no such date");
  v.day = kvhost::days_from_civil(year, static_cast<int>(month), static_cast<int>(day));
  // The range test above lets 2023-02-30 through. Converting the day count back exposes it, since
  // no day count stands for that date.
  const kvhost::CivilDate back = kvhost::civil_from_days(v.day);
  if (back.year != year || back.month != month || back.day != day) bad_value(text, "no such date");
  if (i == text.size()) {
    v.kind = Value::kDate;
    return v;
  }
  int64_t hour = 0;
  int64_t minute = 0;
  int64_t second = 0;
  if (!expect(text, &i, 'T') || !digits(text, &i, 2, &hour) || !expect(text, &i, ':') ||
      !digits(text, &i, 2, &minute) || !expect(text, &i, ':') || !digits(text, &i, 2, &second)) {
    bad_value(text, "expected YYYY-MM-DDTHH:MM:SS[.fff] after the date");
  }
  if (hour > 23 || minute > 59 || second > 59) bad_value(text, "no such time of day");
  v.kind = Value::kDateTime;
  // Day 1 at 01:02:03 gives 86400 + 3723 = 90123.
  v.second = v.day * 86400 + hour * 3600 + minute * 60 + second;
  if (i < text.size()) {
    const size_t dot = i;
    if (!expect(text, &i, '.') || i == text.size()) bad_value(text, "expected digits after \".\"");
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i != text.size()) bad_value(text, "unexpected text after the seconds");
    // For ".250" this is 3, which keeps the trailing zero that the number 0.25 loses.
    v.fraction_digits = static_cast<int>(i - dot - 1);
    // The substring starts with the dot, so strtod is given "0.250".
    v.fraction = std::strtod(("0" + text.substr(dot)).c_str(), nullptr);
  }
  return v;
}

// Converts between the two units as the format needs: day 2 becomes 172800 for HUNDFDT, and a
// date-time loses its time of day for the other formats. A raw value passes unchanged whatever the
// format.
double Value::for_format(int format) const {
  const bool seconds = format == kv::kHundfdt;  // HUNDFDT counts seconds
  switch (kind) {
    case kDate:
      return seconds ? static_cast<double>(day) * 86400.0 : static_cast<double>(day);
    case kDateTime:
      return seconds ? static_cast<double>(second) + fraction : static_cast<double>(day);
    case kRaw:
      break;
  }
  return raw;
}

}  // namespace kvcli
