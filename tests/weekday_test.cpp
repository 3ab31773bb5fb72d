// The weekday routines against the host calendar, for every day count of
// the date range: routine 2 (weekday number) must write the digit
// weekday_index + 1 and routine 8 (weekday name) the name of entry
// 24 + weekday_index. Too many days for a case file, so a loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "contract/formats.h"
#include "host/calendar.h"
#include "host/module_on_host.h"
#include "contract/date_range.h"

namespace {

// The weekday names of tests/data/weekday.msg, entries 24..30.
const char* const kNames[7] = {"wd0-mon", "wd1-tu", "wd2-wedn", "wd3-t",
                               "wd4-frid", "wd5-sa", "wd6-sunday"};
constexpr int32_t kNameWidth = 12;

class WeekdayTest : public testing::Test {
 public:
  void SetUp() override {
    std::string error;
    kvhost::MessageTable messages;
    ASSERT_TRUE(kvhost::load_messages_file(std::string(KV_SOURCE_ROOT) + "/tests/data/weekday.msg",
                                           &messages, &error))
        << error;
    loaded_.host().set_messages(messages);
    ASSERT_TRUE(loaded_.open_with_catalogue("", &error)) << error;
  }

  // Calls the routine of a format with a fresh request; the field's bytes.
  std::string call(int format, int32_t width, double day, uint32_t* status) {
    std::vector<uint8_t> field(static_cast<size_t>(width), 'Z');
    *status = loaded_.format(format, width, 0, day, field.data());
    return std::string(field.begin(), field.end());
  }

  static std::string right_aligned(const std::string& text, int32_t width) {
    return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
  }

  kvhost::ModuleOnHost loaded_;
};

// Stops a loop after this many reported days, so that a systematic fault
// gives a readable report rather than millions of lines.
constexpr int kReportLimit = 10;

// Calls the format at the width for every day of the date range and
// compares the field with the text of the day's weekday index.
template <typename TextOf>
void expect_every_day(WeekdayTest& test, int format, int32_t width, TextOf text_of) {
  int reported = 0;
  int64_t checked = 0;
  const auto first = static_cast<int64_t>(kv::kFirstDay);
  const auto last = static_cast<int64_t>(kv::kLastDay);
  for (int64_t day = first; day <= last && reported < kReportLimit; ++day) {
    uint32_t status = 0;
    const std::string field = test.call(format, width, static_cast<double>(day), &status);
    const std::string expected =
        WeekdayTest::right_aligned(text_of(kvhost::weekday_index(day)), width);
    if (field != expected || status != 0) {
      ++reported;
      ADD_FAILURE() << "day " << day << ": field [" << field << "] status " << std::hex << status
                    << ", expected [" << expected << "] status 0";
    }
    ++checked;
  }
  EXPECT_EQ(reported, 0);
  if (reported == 0) {
    EXPECT_EQ(checked, last - first + 1);
  }
}

TEST_F(WeekdayTest, NumberMatchesHostCalendarForEveryDay) {
  expect_every_day(*this, kv::kHundfdn, 2, [](int k) { return std::to_string(k + 1); });
}

TEST_F(WeekdayTest, NameMatchesHostCalendarForEveryDay) {
  expect_every_day(*this, kv::kHundfdwn, kNameWidth, [](int k) { return std::string(kNames[k]); });
}

// The calendar the loops compare with: day 0 is 1960-01-01, a Friday
// (index 4), and day 3 a Monday (index 0); the range ends are 1582-01-08
// and 20000-12-26.
TEST_F(WeekdayTest, HostCalendarAnchors) {
  EXPECT_EQ(kvhost::weekday_index(0), 4);
  EXPECT_EQ(kvhost::weekday_index(3), 0);
  EXPECT_EQ(kvhost::weekday_index(-1), 3);
  EXPECT_EQ(kvhost::days_from_civil(1582, 1, 8), static_cast<int64_t>(kv::kFirstDay));
  EXPECT_EQ(kvhost::days_from_civil(20000, 12, 26), static_cast<int64_t>(kv::kLastDay));
  EXPECT_EQ(kvhost::days_from_civil(2004, 6, 16), 16238);
  EXPECT_EQ(kvhost::weekday_index(16238), 2);  // a Wednesday
}

}  // namespace
