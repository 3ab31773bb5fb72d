// Tests of the replacement host on its own: calendar, messages file and the
// services and objects that need no module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "contract/formats.h"
#include "host/arithmetic.h"
#include "host/calendar.h"
#include "host/double_bits.h"
#include "host/format_names.h"
#include "host/host.h"
#include "host/messages.h"
#include "host/module.h"
#include "host/number_text.h"
#include "contract/date_range.h"
#include "contract/walks.h"

namespace kv {
// Null except while a ModuleContext lives: its constructor sets this pointer and its destructor
// puts null back, so a test that calls host_locale, work_pool or current_environment must hold
// such a guard for its host.
HostContext* g_host = nullptr;  // the module's context pointer, for its walks
}  // namespace kv

namespace {

// The module's own walks through host memory (contract/walks.h), run here on
// the host's objects: they read the context from the module's context
// pointer, which this program defines and each test points at its host.
struct ModuleContext {
  // The context is borrowed from the host, so the guard is declared after the Host in a test: it
  // is then destroyed first and the pointer does not outlast what it points to.
  explicit ModuleContext(kvhost::Host& host) { kv::g_host = host.context(); }
  // This writes null, not the earlier value, so guards do not nest: the end of an inner one would
  // leave the outer one without a context.
  ~ModuleContext() { kv::g_host = nullptr; }
};

using kvhost::CivilDate;
using kvhost::Host;
using kvhost::TaskCase;

// ---------------------------------------------------------------------------
// Calendar
// ---------------------------------------------------------------------------
bool is_leap(int64_t year) {
  // The remainder of an exact multiple is 0 for either sign of the year, so the rule also holds
  // for the negative years the far round trips reach. 1900 fails it (divisible by 100, not by
  // 400), 2000 and 2400 pass.
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Takes months 1 to 12; the table is indexed by month - 1, so another month would read outside it.
// The table gives February 28 days and the leap case is decided before the lookup.
int month_length(int64_t year, int month) {
  static const int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kLengths[month - 1];
}

// Steps a date by the month lengths alone, without any day count, so it can serve as an
// independent reference for civil_from_days. From 31 December 1959 the first two tests fail and
// the result is 1 January 1960.
CivilDate next_date(CivilDate d) {
  if (d.day < month_length(d.year, d.month)) return CivilDate{d.year, d.month, d.day + 1};
  if (d.month < 12) return CivilDate{d.year, d.month + 1, 1};
  return CivilDate{d.year + 1, 1, 1};
}

bool same(const CivilDate& a, const CivilDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

TEST(Calendar, KnownDates) {
  struct Case {
    int64_t day_count;
    CivilDate date;
  };
  // Day 0 is 1 January 1960. Day 59 is 29 February, because January takes days 0 to 30 and
  // February starts at 31. Day 14610 is 40 * 365 plus the 10 leap days from 1960 to 1996, which
  // gives 1 January 2000.
  const Case cases[] = {
      {0, {1960, 1, 1}},         {-1, {1959, 12, 31}},      {59, {1960, 2, 29}},
      {14610, {2000, 1, 1}},     {16238, {2004, 6, 16}},    {-21855, {1900, 3, 1}},
      {-137774, {1582, 10, 15}}, {-138054, {1582, 1, 8}},   {160766, {2400, 2, 29}},
      {-715509, {1, 1, 1}},      {2936549, {9999, 12, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day_count);
    const CivilDate got = kvhost::civil_from_days(c.day_count);
    EXPECT_EQ(got.year, c.date.year);
    EXPECT_EQ(got.month, c.date.month);
    EXPECT_EQ(got.day, c.date.day);
    EXPECT_EQ(kvhost::days_from_civil(c.date.year, c.date.month, c.date.day), c.day_count);
  }
}

// Walks the whole date range day by day from day 0 in both directions: every
// day must follow its predecessor by the Gregorian rules and convert back.
TEST(Calendar, WholeRangeDayByDay) {
  // The walk goes 1000 days past both ends of the supported range, so an error that begins right
  // at an edge shows as well.
  const int64_t first = static_cast<int64_t>(kv::kFirstDay) - 1000;
  const int64_t last = static_cast<int64_t>(kv::kLastDay) + 1000;
  CivilDate expected{1960, 1, 1};
  // Going forward, the expected date is advanced by next_date from its own last value and not from
  // the converter's answer, so a wrong answer cannot carry over into the next expectation.
  for (int64_t day = 0; day <= last; ++day) {
    const CivilDate got = kvhost::civil_from_days(day);
    ASSERT_TRUE(same(got, expected)) << "day " << day;
    ASSERT_EQ(kvhost::days_from_civil(got.year, got.month, got.day), day);
    expected = next_date(expected);
  }
  CivilDate later{1960, 1, 1};
  // There is no function for the previous date, so the backward walk checks the link the other way
  // round: the successor of the date just computed must be the date found one step before. At day
  // -1 that is 31 December 1959, whose successor is the starting 1 January 1960.
  for (int64_t day = -1; day >= first; --day) {
    const CivilDate got = kvhost::civil_from_days(day);
    ASSERT_TRUE(same(next_date(got), later)) << "day " << day;
    ASSERT_EQ(kvhost::days_from_civil(got.year, got.month, got.day), day);
    later = got;
  }
}

TEST(Calendar, RoundTripFarBeyondTheRange) {
  // 2^40 days are about 3 billion years, so the year no longer fits in 32 bits, nor do the day
  // counts tried here. No table of known dates reaches that far; the checks are valid month and
  // day ranges, the conversion back and the step to the next day.
  const int64_t limit = int64_t{1} << 40;
  for (int64_t day : {-limit, -limit + 1, limit - 1, limit, int64_t{-3000000000},
                      int64_t{987654321987}}) {
    SCOPED_TRACE(day);
    const CivilDate d = kvhost::civil_from_days(day);
    EXPECT_GE(d.month, 1);
    EXPECT_LE(d.month, 12);
    EXPECT_GE(d.day, 1);
    EXPECT_LE(d.day, month_length(d.year, d.month));
    EXPECT_EQ(kvhost::days_from_civil(d.year, d.month, d.day), day);
    // For the largest count this also converts 2^40 + 1, one day past the limit.
    EXPECT_TRUE(same(kvhost::civil_from_days(day + 1), next_date(d)));
  }
  // 400 Gregorian years are always 146097 days.
  EXPECT_EQ(kvhost::days_from_civil(-1000000000, 3, 1) - kvhost::days_from_civil(-1000000400, 3, 1),
            146097);
}

// Index 0 is Monday: day 0, a Friday, gives 4 and day 3 gives 0. Negative counts need a remainder
// that is never negative: day -5 must give 6, the Sunday before day -4, where a plain % could give
// -1.
TEST(Calendar, WeekdayIndex) {
  struct Case {
    int64_t day_count;
    int index;
  };
  const Case cases[] = {
      {3, 0},  {0, 4},     {1, 5},  {2, 6},  {4, 1},  {10, 0},
      {-1, 3}, {-4, 0},    {-5, 6}, {-7, 4}, {16238, 2},  // 16 June 2004, a Wednesday
      {14610, 5},                                // 1 January 2000, a Saturday
  };
  for (const Case& c : cases) EXPECT_EQ(kvhost::weekday_index(c.day_count), c.index) << c.day_count;
  // At the ends of the 64-bit range, adding an offset before the remainder would overflow. Only
  // the range of the index is checked here, not the weekday.
  for (int64_t extreme : {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}) {
    const int k = kvhost::weekday_index(extreme);
    EXPECT_GE(k, 0);
    EXPECT_LE(k, 6);
  }
}

// ---------------------------------------------------------------------------
// Messages file
// ---------------------------------------------------------------------------
TEST(Messages, ReadsLinesCommentsAndCarriageReturns) {
  const std::string bytes =
      "# language 0\n"
      "\n"
      "39:4 12 14 12 0 0 0 0\n"
      "40:a:b\\n \n"  // text after the first colon, no escapes, blanks kept
      "41:\n"
      "#42:not a message\n"
      "\r\n"
      "43:dos line\r\n"
      "44:inner\rreturn\n"
      "007: leading zeros\n"
      "2147483647:last\r";  // no "\n" at the end: the "\r" is text
  kvhost::MessageTable table;
  std::string error;
  ASSERT_TRUE(kvhost::parse_messages(bytes, "lang.txt", &table, &error)) << error;
  // Comment lines and blank lines, the one that holds just a carriage return included, give no
  // entry, while "41:" gives one with empty text. A carriage return is dropped only directly
  // before a line feed, and "007" is stored under the number 7.
  const kvhost::MessageTable expected = {
      {39, "4 12 14 12 0 0 0 0"}, {40, "a:b\\n "},          {41, ""},
      {43, "dos line"},           {44, "inner\rreturn"},    {7, " leading zeros"},
      {2147483647, "last\r"},
  };
  EXPECT_EQ(table, expected);
}

TEST(Messages, EmptyInputGivesAnEmptyTable) {
  // The table starts with an entry to show that a successful parse replaces the contents instead
  // of adding to them.
  kvhost::MessageTable table = {{1, "old"}};
  std::string error;
  ASSERT_TRUE(kvhost::parse_messages("", "empty.txt", &table, &error));
  EXPECT_TRUE(table.empty());
}

TEST(Messages, ErrorsNameFileAndLine) {
  struct Case {
    const char* bytes;
    const char* error;
  };
  const Case cases[] = {
      {"5:x\n5:y\n", "m.txt:2: message 5 given twice (first on line 1)"},
      {"# c\r\n\r\n5:x\r\nno colon\r\n", "m.txt:4: no \":\" after the message number"},
      {"x5:a\n", "m.txt:1: bad message number \"x5\""},
      {"1:a\n-5:a\n", "m.txt:2: bad message number \"-5\""},
      {"+5:a\n", "m.txt:1: bad message number \"+5\""},
      {" 5:a\n", "m.txt:1: bad message number \" 5\""},
      {"5 :a\n", "m.txt:1: bad message number \"5 \""},
      {":a\n", "m.txt:1: bad message number \"\""},
      {"2147483648:a\n", "m.txt:1: bad message number \"2147483648\""},
      {"99999999999999999999:a\n", "m.txt:1: bad message number \"99999999999999999999\""},
      {"1:a\n\n 2:b", "m.txt:3: bad message number \" 2\""},
      {"07:a\n7:b\n", "m.txt:2: message 7 given twice (first on line 1)"},
  };
  for (const Case& c : cases) {
    // The earlier entry must survive each failure, even where good lines came before the bad one,
    // as in "5:x" followed by "5:y": the result reaches the caller's table only after the whole
    // input has parsed.
    kvhost::MessageTable table = {{1, "kept"}};
    std::string error;
    EXPECT_FALSE(kvhost::parse_messages(c.bytes, "m.txt", &table, &error)) << c.bytes;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(table.size(), 1u) << "the table is left as it was";
  }
}

class MessagesFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running test's name is part of the path, so the tests of this fixture do not overwrite
    // each other's file.
    path_ = ::testing::TempDir() + "kvhost_messages_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  }
  // The result of the removal is ignored, because the missing-file test never creates its file.
  void TearDown() override { std::remove(path_.c_str()); }
  void write(const std::string& bytes) {
    // Binary mode keeps the bytes as given. In text mode Windows would write each "\n" as "\r\n"
    // and the line-end cases would no longer test what they spell out.
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // and fails again when it loads the file.
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string path_;
};

TEST_F(MessagesFile, LoadsAFile) {
  write("39:1 2\r\n55:!a b!c\n");
  kvhost::MessageTable table;
  std::string error;
  ASSERT_TRUE(kvhost::load_messages_file(path_, &table, &error)) << error;
  EXPECT_EQ(table, (kvhost::MessageTable{{39, "1 2"}, {55, "!a b!c"}}));
}

TEST_F(MessagesFile, ErrorInTheFileNamesItsPath) {
  write("39:1\nbroken\n");
  kvhost::MessageTable table;
  std::string error;
  EXPECT_FALSE(kvhost::load_messages_file(path_, &table, &error));
  EXPECT_EQ(error, path_ + ":2: no \":\" after the message number");
}

TEST_F(MessagesFile, MissingFileIsAnError) {
  kvhost::MessageTable table;
  std::string error;
  EXPECT_FALSE(kvhost::load_messages_file(path_ + ".absent", &table, &error));
  // A search from position 0 that must return 0 is a prefix test: the words after "cannot open"
  // may differ between systems. The message must still be a single line.
  EXPECT_EQ(error.rfind(path_ + ".absent: cannot open", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

// ---------------------------------------------------------------------------
// Services, called through the vector table as the module calls them
// ---------------------------------------------------------------------------
using kvhost::service;

// An output field with guard bytes on both sides.
class Field {
 public:
  // The buffer holds four guard bytes, the field and four more guard bytes: width 5 gives 13 bytes
  // with the field at 4 to 8. A negative width counts as 0, so the two guards then touch.
  explicit Field(int width) : bytes_(static_cast<size_t>(std::max(width, 0)) + 8, '#') {}
  // Points into this object's own string, so a request that carries it must not outlive the Field.
  uint8_t* data() { return reinterpret_cast<uint8_t*>(&bytes_[4]); }
  // The width must not be negative here: the cast would make it huge and the result would run into
  // the closing guard. Callers with such widths pass the larger of the width and 0.
  std::string text(int width) const { return bytes_.substr(4, static_cast<size_t>(width)); }
  // The second substr runs to the end of the buffer, so it covers exactly the closing four bytes,
  // and a byte written just before or after the field changes one of the two comparisons.
  bool guards_intact(int width) const {
    const size_t w = static_cast<size_t>(std::max(width, 0));
    return bytes_.substr(0, 4) == "####" && bytes_.substr(4 + w) == "####";
  }

 private:
  std::string bytes_;
};

// Fields not set here are zero from the braces. The request keeps the two pointers, not copies, so
// the value and the field must live until the service has been called.
kv::FormatRequest make_request(int32_t width, int32_t decimals, double* value, uint8_t* output) {
  kv::FormatRequest r{};
  r.width = width;
  r.decimals = decimals;
  r.value = value;
  r.output = output;
  return r;
}

TEST(FormatNumber, WritesLikePrintfRightAlignedInTheWidth) {
  struct Case {
    double value;
    int32_t width;
    int32_t decimals;
    const char* text;
  };
  // Exact ties go to the even digit: 0.125 becomes 0.12, 0.375 becomes 0.38, and 0.5 and 2.5
  // become 0 and 2. Rounding may carry, so 59.996 gives 60.00. A text longer than the width
  // becomes all stars and is never cut: 0.0 with 3 decimals needs 5 bytes and gets 4.
  const Case cases[] = {
      {5.25, 5, 2, " 5.25"},     {5.25, 4, 2, "5.25"},    {5.25, 3, 2, "***"},
      {5.0, 2, 0, " 5"},         {5.0, 1, 0, "5"},        {59.996, 5, 2, "60.00"},
      {59.994, 5, 2, "59.99"},   {0.125, 4, 2, "0.12"},   {0.375, 4, 2, "0.38"},
      {0.5, 1, 0, "0"},          {1.5, 1, 0, "2"},        {2.5, 1, 0, "2"},
      {-1.5, 4, 1, "-1.5"},      {-1.5, 3, 1, "***"},     {123456.0, 5, 0, "*****"},
      {5.25, 10, 3, "     5.250"}, {0.0, 4, 3, "****"},   {7.0, 3, 1, "7.0"},
      {1e300, 8, 0, "********"},
  };
  Host host;
  auto format_number = service<kv::HostFormatNumberFn>(host, kv::kHostFormatNumber);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double value = c.value;
    Field field(c.width);
    kv::FormatRequest r = make_request(c.width, c.decimals, &value, field.data());
    EXPECT_EQ(format_number(&r), 0);
    EXPECT_EQ(field.text(c.width), c.text);
    EXPECT_TRUE(field.guards_intact(c.width)) << "no byte outside the field, no terminator";
    EXPECT_EQ(value, c.value);
  }
}

TEST(FormatNumber, ManyDecimalsAndRecordedRequest) {
  Host host;
  auto format_number = service<kv::HostFormatNumberFn>(host, kv::kHostFormatNumber);
  double value = 1.0 / 3.0;
  Field field(200);
  // "0." and 190 decimals make 192 bytes, so 8 blanks come first in a field of 200. That many
  // decimals is far beyond the 9 that fixed_text takes.
  kv::FormatRequest r = make_request(200, 190, &value, field.data());
  r.host_word_1 = 8;
  r.host_word_3 = reinterpret_cast<uintptr_t>(host.service_record());
  // A size below the width shows that the service places the text by the width: aligned in 31
  // bytes it could not start after 8 blanks. The log must still repeat the 31.
  r.output_size = 31;
  format_number(&r);
  const std::string text = field.text(200);
  EXPECT_EQ(text.substr(0, 8), "        ");
  EXPECT_EQ(text.substr(8, 12), "0.3333333333");
  EXPECT_TRUE(field.guards_intact(200));
  const kvhost::RequestLog& log = host.format_number_log();
  EXPECT_EQ(log.count, 1);
  EXPECT_EQ(log.last.width, 200);
  EXPECT_EQ(log.last.decimals, 190);
  EXPECT_EQ(log.last.value, value);
  EXPECT_EQ(log.last.host_word_1, 8u);
  EXPECT_EQ(log.last.host_word_3, reinterpret_cast<uintptr_t>(host.service_record()));
  EXPECT_EQ(log.last.output_size, 31);
}

TEST(FormatNumber, WidthBelowOneWritesNothing) {
  Host host;
  auto format_number = service<kv::HostFormatNumberFn>(host, kv::kHostFormatNumber);
  for (int32_t width : {0, -1, -40}) {
    double value = 5.0;
    Field field(0);
    kv::FormatRequest r = make_request(width, 0, &value, field.data());
    // A width with no room is not an error for the caller: the service returns 0 and touches
    // neither guard.
    EXPECT_EQ(format_number(&r), 0);
    EXPECT_TRUE(field.guards_intact(0)) << width;
  }
}

TEST(FormatMissing, WritesAFullStopRightAligned) {
  struct Case {
    int32_t width;
    const char* text;
  };
  const Case cases[] = {{1, "."}, {2, " ."}, {5, "    ."}, {0, ""}, {-3, ""}};
  Host host;
  auto format_missing = service<kv::HostFormatMissingFn>(host, kv::kHostFormatMissing);
  for (const Case& c : cases) {
    double value = Host::missing_value();
    Field field(c.width);
    kv::FormatRequest r = make_request(c.width, 0, &value, field.data());
    EXPECT_EQ(format_missing(&r), 0);
    EXPECT_EQ(field.text(std::max(c.width, 0)), c.text) << c.width;
    EXPECT_TRUE(field.guards_intact(c.width)) << c.width;
  }
  const kvhost::RequestLog& log = host.format_missing_log();
  // All five requests are counted, including the two with widths 0 and -3 that write nothing.
  EXPECT_EQ(log.count, 5);
  // The missing value is a NaN and compares unequal even to itself, so the check goes through its
  // bits. This also proves that its payload reached the log unchanged.
  const uint64_t bits = kvhost::bits_of(log.last.value);
  EXPECT_EQ(bits, Host::kMissingValueBits) << "the log keeps the value the service saw";
  host.clear_request_logs();
  EXPECT_EQ(host.format_missing_log().count, 0);
}

TEST(TimeServices, SplitSecondCounts) {
  struct Case {
    double seconds;
    double hour;
    double minute;
    double second;
  };
  // Hours round down and the rest is counted up from there, so minutes and seconds are never
  // negative: -3661 is hour -2 (-7200) plus 3539 seconds, which are 58 minutes and 59 seconds.
  // Hours do not wrap at 24, so 90000 gives 25.
  const Case cases[] = {
      {30605.25, 8, 30, 5.25},     {0.0, 0, 0, 0},           {86399.5, 23, 59, 59.5},
      {3600.0, 1, 0, 0},           {3599.75, 0, 59, 59.75},
      {90000.0, 25, 0, 0},         {-1.0, -1, 59, 59},       {-0.25, -1, 59, 59.75},
      {-3600.0, -1, 0, 0},         {-3661.0, -2, 58, 59},
  };
  Host host;
  auto hour = service<kv::HostDoubleFn>(host, kv::kHostHour);
  auto minute = service<kv::HostDoubleFn>(host, kv::kHostMinute);
  auto second = service<kv::HostDoubleFn>(host, kv::kHostSecond);
  auto time_part = service<kv::HostDoubleFn>(host, kv::kHostTimePart);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(hour(c.seconds), c.hour);
    EXPECT_EQ(minute(c.seconds), c.minute);
    EXPECT_EQ(second(c.seconds), c.second);  // all exact in binary
    EXPECT_EQ(time_part(c.seconds), c.seconds);
  }
  // A tiny negative count: the remainders stay below 60 and 3600.
  const double tiny = -1e-20;
  // Adding 60 to -1e-20 rounds to exactly 60.0 in a double, so a plain correction of the negative
  // remainder would give a second count of 60. The result must stay just below it.
  EXPECT_LT(second(tiny), 60.0);
  EXPECT_GT(second(tiny), 59.9);
  EXPECT_EQ(minute(tiny), 59.0);
  // The sign bit is tested because 0.0 and -0.0 compare equal, so EXPECT_EQ would not notice a
  // negative zero.
  EXPECT_FALSE(std::signbit(second(-0.0)));
}

TEST(DateServices, DayCountsAndSplit) {
  Host host;
  auto datetime_date = service<kv::HostDoubleFn>(host, kv::kHostDatetimeDate);
  auto date_part = service<kv::HostDoubleFn>(host, kv::kHostDatePart);
  auto to_ymd = service<kv::HostDateToYmdFn>(host, kv::kHostDateToYmd);

  EXPECT_EQ(datetime_date(16238.0 * 86400 + 30605.25), 16238.0);
  EXPECT_EQ(datetime_date(86399.999), 0.0);
  EXPECT_EQ(datetime_date(-1.0), -1.0);
  EXPECT_EQ(datetime_date(-86400.0), -1.0);
  // The date part cuts toward zero (the day the module's weekday counts);
  // the date and time's day count rounds down.
  EXPECT_EQ(date_part(2.7), 2.0);
  EXPECT_EQ(date_part(-0.5), 0.0);
  EXPECT_EQ(date_part(-0.99), 0.0);
  EXPECT_EQ(date_part(-1.5), -1.0);
  EXPECT_EQ(date_part(-138054.0), -138054.0);

  struct Case {
    double day_count;
    double year, month, day;
  };
  // The lowest day the host still splits.
  const kvhost::CivilDate kSplitEnd =
      kvhost::civil_from_days(static_cast<int64_t>(-kvhost::kSplitLimit));
  // The split rounds down: 16238.9 stays on day 16238, and -0.5 belongs to day -1, 31 December
  // 1959. The lower limit itself is still accepted.
  const Case cases[] = {
      {16238.9, 2004, 6, 16}, {-0.5, 1959, 12, 31}, {0.0, 1960, 1, 1},
      {-kvhost::kSplitLimit, static_cast<double>(kSplitEnd.year), static_cast<double>(kSplitEnd.month),
       static_cast<double>(kSplitEnd.day)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day_count);
    double y = -7, m = -7, d = -7;
    EXPECT_EQ(to_ymd(&y, &m, &d, c.day_count), 0);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(d, c.day);
  }
  // NaNs, infinities and counts just beyond 2^40 days on either side are refused. The result must
  // be nonzero and the three outputs left alone, which the sum of the three -7 marks shows.
  const double refused[] = {std::numeric_limits<double>::quiet_NaN(), Host::missing_value(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), 1099511627777.0,
                            -1099511627778.0};
  for (double p : refused) {
    double y = -7, m = -7, d = -7;
    EXPECT_NE(to_ymd(&y, &m, &d, p), 0) << p;
    EXPECT_EQ(y + m + d, -21.0) << "nothing written";
  }
  // This switch makes the service fail for a day it can split, so that callers' error paths can be
  // tested. It too must leave the outputs unwritten, and it can be turned off again.
  host.set_split_fails(true);
  double y = -7, m = -7, d = -7;
  EXPECT_NE(to_ymd(&y, &m, &d, 16238.0), 0);
  EXPECT_EQ(y + m + d, -21.0);
  host.set_split_fails(false);
  EXPECT_EQ(to_ymd(&y, &m, &d, 16238.0), 0);
}

TEST(MessageService, LooksUpTable154AndRecords) {
  Host host;
  host.set_messages({{39, "1 2 3"}, {51, "jan feb"}});
  auto message_text = service<kv::HostMessageTextFn>(host, kv::kHostMessageText);
  const uint8_t* text = nullptr;
  int32_t length = -1;
  EXPECT_EQ(message_text(154, 39, &text, &length), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length)), "1 2 3");
  EXPECT_EQ(message_text(154, 40, &text, &length), -1);
  // Another table number fails even for a message that exists in table 154.
  EXPECT_EQ(message_text(153, 39, &text, &length), -1);

  struct Case {
    int32_t number;
    int32_t answer;
    int32_t expected;
    const char* text;
  };
  // A forced answer wins over the table in both directions: 52 succeeds without being there, and
  // 39 fails although it is. Zero and positive answers deliver a text, a negative one is just
  // returned.
  const Case cases[] = {
      {51, 2, 2, "jan feb"},  // positive answer keeps the text
      {52, 0, 0, ""},         // forced success on an absent number: empty text
      {39, -3, -3, nullptr},  // forced failure
  };
  for (const Case& c : cases) host.set_message_answer(c.number, c.answer);
  for (const Case& c : cases) {
    // Cleared before each call, so that a success which forgets to set the pointer is caught
    // instead of reading the text of the last call.
    text = nullptr;
    length = -1;
    EXPECT_EQ(message_text(154, c.number, &text, &length), c.expected) << c.number;
    if (c.text != nullptr) {
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length)), c.text);
    }
  }
  host.clear_message_answers();
  EXPECT_EQ(message_text(154, 39, &text, &length), 0);
  EXPECT_EQ(message_text(154, 52, &text, &length), -1);
  // The log keeps the message number of each request, whatever its outcome: the third entry, 39,
  // is the call with table 153, and absent numbers and forced failures are listed too.
  EXPECT_EQ(host.message_requests(), (std::vector<int32_t>{39, 40, 39, 51, 52, 39, 39, 52}));
  host.clear_message_requests();
  EXPECT_TRUE(host.message_requests().empty());
}

// ---------------------------------------------------------------------------
// Host objects
// ---------------------------------------------------------------------------
TEST(ByteTables, MappingIsIso88592LowerCase) {
  Host host;
  const uint8_t* map = host.context()->char_mapping;
  struct Case {
    int from;
    int to;
  };
  const Case cases[] = {
      {'A', 'a'},  {'Z', 'z'},  {'a', 'a'},  {'@', '@'},  {'[', '['},  {'0', '0'},
      {0xC0, 0xE0}, {0xC9, 0xE9}, {0xDE, 0xFE}, {0xD7, 0xD7}, {0xDF, 0xDF}, {0xE0, 0xE0},
      {0xA1, 0xB1}, {0xA3, 0xB3}, {0xA5, 0xB5}, {0xA6, 0xB6}, {0xA9, 0xB9}, {0xAA, 0xBA},
      {0xAB, 0xBB}, {0xAC, 0xBC}, {0xAE, 0xBE}, {0xAF, 0xBF}, {0xA0, 0xA0}, {0xA2, 0xA2},
      {0xA4, 0xA4}, {0xA7, 0xA7}, {0xA8, 0xA8}, {0xAD, 0xAD}, {0xB1, 0xB1}, {0xFF, 0xFF},
      {0x00, 0x00}, {0x80, 0x80},
  };
  for (const Case& c : cases) EXPECT_EQ(map[c.from], c.to) << std::hex << c.from;
  int changed = 0;
  for (int b = 0; b < 256; ++b) changed += map[b] != b;
  // Counting the changed bytes catches a wrong entry among those not listed: 26 letters from A to
  // Z, 30 from 0xC0 to 0xDE (31 codes without 0xD7) and the 10 changed pairs between 0xA1 and
  // 0xAF.
  EXPECT_EQ(changed, 26 + 30 + 10);
}

TEST(ByteTables, DigitClassOnDigitsOnly) {
  Host host;
  const uint8_t* cls = host.context()->char_class;
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(cls[b], (b >= '0' && b <= '9') ? kv::kDigitClass : 0) << b;
  }
}

TEST(HostObjects, ContextAndConstants) {
  Host host;
  kv::HostContext* c = host.context();
  for (int v = 0; v < kv::kVectorCount; ++v) EXPECT_EQ(c->vector_use[v], 0) << v;
  for (void* word : c->reserved_8) EXPECT_EQ(word, nullptr);
  for (void* word : c->reserved_56) EXPECT_EQ(word, nullptr);
  EXPECT_TRUE(std::isnan(Host::missing_value()));
  const uint64_t bits = kvhost::bits_of(c->constants->missing_value);
  EXPECT_EQ(bits, Host::kMissingValueBits);
  EXPECT_EQ(bits & 0x7ff0000000000000ull, 0x7ff0000000000000ull);
  EXPECT_NE(bits & 0x0008000000000000ull, 0u) << "a quiet NaN";

  // Single-byte mode is a null info pointer, not a record holding 0, so readers must test the
  // pointer first. Switching modes acts on the context already handed out.
  EXPECT_EQ(c->encoding->info, nullptr);
  host.set_double_byte(true);
  ASSERT_NE(c->encoding->info, nullptr);
  EXPECT_EQ(c->encoding->info->double_byte, 1);
  host.set_double_byte(false);
  EXPECT_EQ(c->encoding->info, nullptr);
}

TEST(HostObjects, LocaleFoundOnTheSecondElement) {
  Host host;
  ModuleContext module_context(host);
  const kv::HostLocale* locale = kv::host_locale();
  ASSERT_NE(locale, nullptr);
  // The chain's first element leads to no locale record; the second does.
  const kv::HostLocaleEntry* first = host.context()->main_task->service_record->tables->locale_chain->entry;
  ASSERT_NE(first, nullptr);
  // Any null link on the way counts as no locale, so host_locale has to get past an incomplete
  // first element without following a null pointer.
  EXPECT_FALSE(first->outer != nullptr && first->outer->inner != nullptr &&
               first->outer->inner->locale != nullptr);
  EXPECT_EQ(locale->highest_language, 13);
  host.set_highest_language(5);
  // The pointer from before the change is read again: the setter updates the record in place.
  EXPECT_EQ(locale->highest_language, 5);
}

TEST(HostObjects, PoolsZeroAndRecordBlocks) {
  Host host;
  ModuleContext module_context(host);
  kv::HostPool* work = kv::work_pool();
  kv::HostPool* result = host.context()->result_pool;
  ASSERT_EQ(work, host.work_pool());
  ASSERT_NE(work, result);
  auto* slot = static_cast<uint8_t*>(work->allocate(work, 88, kv::kPoolFlags));
  auto* list = static_cast<uint8_t*>(result->allocate(result, 40, kv::kPoolFlags));
  ASSERT_NE(slot, nullptr);
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 88; ++i) EXPECT_EQ(slot[i], 0);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(list[i], 0);
  ASSERT_EQ(host.allocations().size(), 2u);
  EXPECT_EQ(host.allocations()[0].pool, 0);
  EXPECT_EQ(host.allocations()[0].bytes, 88);
  EXPECT_EQ(host.allocations()[0].flags, kv::kPoolFlags);
  EXPECT_EQ(host.allocations()[0].block, slot);
  EXPECT_EQ(host.allocations()[1].pool, 1);
  EXPECT_EQ(host.allocations()[1].bytes, 40);

  host.clear_allocations();
  // One more request from pool 0 succeeds and later ones return null until the limit is lifted
  // with -1. Refused requests are recorded as well, with a null block, which is why four entries
  // are expected below.
  host.fail_pool_after(0, 1);
  EXPECT_NE(work->allocate(work, 1504, kv::kPoolFlags), nullptr);
  EXPECT_EQ(work->allocate(work, 8, kv::kPoolFlags), nullptr);
  EXPECT_EQ(work->allocate(work, 8, kv::kPoolFlags), nullptr);
  EXPECT_NE(result->allocate(result, 8, kv::kPoolFlags), nullptr) << "the other pool still gives";
  ASSERT_EQ(host.allocations().size(), 4u);
  EXPECT_EQ(host.allocations()[1].block, nullptr);
  EXPECT_EQ(host.allocations()[1].bytes, 8);
  host.fail_pool_after(0, -1);
  EXPECT_NE(work->allocate(work, 8, kv::kPoolFlags), nullptr);
  EXPECT_THROW(host.fail_pool_after(2, 0), std::out_of_range);
}

TEST(HostObjects, EveryTaskCaseLeadsToItsEnvironment) {
  struct Case {
    TaskCase task_case;
    int expected;  // environment index the call must reach
  };
  // Environment 2 is made current, and three of the cases must find it by different routes. The
  // last one leads to environment 0 although 2 is current.
  const Case cases[] = {{TaskCase::kAnswer, 2}, {TaskCase::kHolder, 2}, {TaskCase::kMainWord, 2},
                        {TaskCase::kOne, 0}};
  Host host;
  ModuleContext module_context(host);
  EXPECT_EQ(host.add_environment(), 1);
  EXPECT_EQ(host.add_environment(), 2);
  host.set_current_environment(2);
  for (const Case& c : cases) {
    host.set_task_case(c.task_case);
    EXPECT_EQ(kv::current_environment(), host.environment(c.expected)) << c.expected;
  }
  // The four walks above add up to four calls of the host's current-task function.
  EXPECT_EQ(host.current_task_calls(), 4);
  EXPECT_EQ(host.last_current_task_argument(), 1);
  // Each environment is its own, and starts with an empty module slot.
  EXPECT_NE(host.environment(1), host.environment(2));
  EXPECT_EQ(host.environment(1)->module_slot, nullptr);
  EXPECT_EQ(host.task(0), host.context()->main_task);
  // An index past the last environment gives null when it is looked up but throws when it is made
  // current.
  EXPECT_EQ(host.environment(3), nullptr);
  EXPECT_THROW(host.set_current_environment(3), std::out_of_range);
}

TEST(HostObjects, UnusedWordsLeadToTheDecoy) {
  Host host;
  host.add_environment();
  host.set_current_environment(1);
  kv::HostContext* c = host.context();
  host.set_task_case(TaskCase::kAnswer);
  // The words a case does not use point to a decoy environment, so a walk that reads the wrong
  // word arrives at a recognisably wrong place instead of the right one by luck.
  EXPECT_EQ((*c->current_task_holder)->link->environment, host.decoy_environment());
  EXPECT_EQ(c->main_task->main_stand_in->link->environment, host.decoy_environment());
  host.set_task_case(TaskCase::kHolder);
  EXPECT_EQ(c->main_task->main_stand_in->link->environment, host.decoy_environment());
  host.set_task_case(TaskCase::kMainWord);
  EXPECT_EQ(c->current_task_holder, nullptr);
}

TEST(HostObjects, ActiveHost) {
  Host first;
  EXPECT_EQ(Host::active(), &first);
  {
    Host second;
    EXPECT_EQ(Host::active(), &second);
    first.activate();
    EXPECT_EQ(Host::active(), &first);
    // Construction and activate() both make a host the active one. The second host has to be
    // active again here, so that its end of scope is what clears the pointer; it does not fall
    // back to the first.
    second.activate();
  }
  EXPECT_EQ(Host::active(), nullptr) << "a host that dies while active leaves none";
  first.activate();
  EXPECT_EQ(Host::active(), &first);
}

// ---------------------------------------------------------------------------
// Fatal exit and unserved slots
// ---------------------------------------------------------------------------
std::jmp_buf g_fatal_jump;
// Valid only while the test that called setjmp is still running, since the jump goes back into its
// frame.
void jump_back(int32_t, int32_t) { std::longjmp(g_fatal_jump, 1); }
void return_anyway(int32_t, int32_t) {}

TEST(Fatal, HandlerCanUnwindWithLongjmp) {
  Host host;
  host.set_fatal_handler(&jump_back);
  auto fatal = service<kv::HostFatalFn>(host, kv::kHostFatal);
  // setjmp returns 0 the first time and 1 after the jump, so the second pass skips the block and
  // goes on to the checks.
  if (setjmp(g_fatal_jump) == 0) {
    fatal(1016, 0);
    FAIL() << "host_fatal returned";
  }
  // The handler never returns, so the call must have been recorded before the handler ran.
  ASSERT_EQ(host.fatal_calls().size(), 1u);
  EXPECT_EQ(host.fatal_calls()[0].code, 1016);
  EXPECT_EQ(host.fatal_calls()[0].detail, 0);
  host.clear_fatal_calls();
  EXPECT_TRUE(host.fatal_calls().empty());
}

TEST(FatalDeathTest, DefaultHandlerExitsWith70) {
  Host host;
  auto fatal = service<kv::HostFatalFn>(host, kv::kHostFatal);
  // The statement runs in a child process, and its error output is matched as a regular
  // expression, hence the escaped brackets.
  EXPECT_EXIT(fatal(1016, 1016), ::testing::ExitedWithCode(70), "fatal error 1016 \\(detail 1016\\)");
}

TEST(FatalDeathTest, HandlerThatReturnsStillEnds) {
  Host host;
  host.set_fatal_handler(&return_anyway);
  auto fatal = service<kv::HostFatalFn>(host, kv::kHostFatal);
  // Code after a fatal call does not expect to run, so the process must end even when the handler
  // comes back.
  EXPECT_EXIT(fatal(1016, 0), ::testing::ExitedWithCode(70), "fatal error 1016");
}

TEST(UnservedDeathTest, UnusedSlotAbortsWithItsNumber) {
  Host host;
  host.context()->vector_use[30] = 1;
  kv::ServiceEntry entry = host.context()->vector_table[30][5];
  // The message names the slot and lists the vectors marked in use, so the 1 set above is what
  // puts 30 into it.
  EXPECT_DEATH(entry(), "slot 5 of a vector .*in use: 30\\)");
  EXPECT_DEATH(host.context()->vector_table[155][255](), "slot 255");
}

// ---------------------------------------------------------------------------
// Module file and format names
// ---------------------------------------------------------------------------
void set_environment_variable(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  // An empty value removes the variable, as _putenv_s does on Windows, so both platforms behave
  // alike for the test below.
  if (value[0] == '\0') {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
#endif
}

TEST(ModuleFile, DefaultPathAndOverride) {
  const char* old = std::getenv("KESTRVOL_MODULE");
  // Copied at once, because changing the environment may invalidate the pointer from getenv. An
  // unset variable is kept as "", which removes it again at the end.
  const std::string kept = old != nullptr ? old : "";
  set_environment_variable("KESTRVOL_MODULE", "/some/where/kestrvol.so");
  EXPECT_EQ(kvhost::default_module_path(), "/some/where/kestrvol.so");
  set_environment_variable("KESTRVOL_MODULE", "");
  const std::string path = kvhost::default_module_path();
#ifdef _WIN32
  const std::string tail = "\\..\\kestrvol.dll";
#else
  const std::string tail = "/../kestrvol.so";
#endif
  // Without this check a shorter path would make the subtraction below wrap round and substr
  // throw.
  ASSERT_GT(path.size(), tail.size());
  EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
  set_environment_variable("KESTRVOL_MODULE", kept.c_str());
}

TEST(ModuleFile, LoadFailuresAreReported) {
  kvhost::Module module;
  std::string error;
  EXPECT_FALSE(module.load("/no/such/dir/kestrvol.so", &error));
  EXPECT_EQ(error.rfind("cannot load /no/such/dir/kestrvol.so: ", 0), 0u) << error;
  Host host;
  // Starting without a loaded module is a reported error, not a crash, and a failed load leaves
  // the module in that state.
  EXPECT_EQ(module.start(host, &error), nullptr);
  EXPECT_EQ(error, "no module is loaded");
  EXPECT_EQ(module.catalogue(), nullptr);
  EXPECT_EQ(module.routine_list(), nullptr);
}

TEST(FormatNames, IndexOfEachName) {
  for (int k = 0; k < kv::kFormatCount; ++k) {
    // The length is passed explicitly because a name that fills its whole field has no terminator
    // to stop at.
    const std::string name(kv::kFormatNames[k].bytes, kv::format_name_length(k));
    EXPECT_EQ(kvhost::format_name(k), name);
    EXPECT_EQ(kvhost::format_index(name), k);
  }
  // Padded with a blank, with a zero byte, and not padded at all.
  EXPECT_STREQ(kvhost::format_name(kv::kHundfdd), "HUNDFDD");
  EXPECT_STREQ(kvhost::format_name(kv::kHundfdt), "HUNDFDT");
  EXPECT_STREQ(kvhost::format_name(kv::kHundfdwn), "HUNDFDWN");
  // Names match exactly: no prefixes, no extra letters, no lower case, and no trailing blank even
  // though a stored name may be padded with one.
  for (const char* bad : {"", "HUNDFD", "HUNDFDDX", "hundfdd", "HUNDFDD "}) {
    EXPECT_EQ(kvhost::format_index(bad), -1) << bad;
  }
}

}  // namespace
