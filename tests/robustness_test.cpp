// Hostile host answers: pools that give nothing, a message service that
// fails on any one message or answers a huge length, a host that cannot
// split dates or answers an impossible month, a current-task
// answer of 1, layout calls before any catalogue call, a second mcn_main
// with a new context. Whatever the host answers, every layout call writes
// inside its field, answers a documented status and leaves the value as it
// was; the name index stays inside the name text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "contract/formats.h"
#include "contract/work_area.h"
#include "host/guarded_call.h"
#include "host/host.h"
#include "host/module_on_host.h"
#include "contract/date_range.h"
#include "tests/support/fatal_jump.h"
#include "tests/support/language_fixture.h"

namespace {

using kvtest::g_fatal_jump;
using kvtest::jump_out_of_fatal;
using kvtest::Language;
using kvtest::sample_language;

constexpr uint32_t kOk = kv::kStatusOk, kOutOfRange = kv::kStatusOutOfRange,
                   kSplitFailed = kv::kStatusSplitFailed, kNotServed = kv::kStatusNotServed;

// What one layout call gave.
struct Call {
  uint32_t status = 0;
  std::string field;
  int32_t result_length = 0;
  std::string fault;  // empty when the call stayed in its field and kept the value

  bool operator==(const Call& o) const {
    return status == o.status && field == o.field && result_length == o.result_length &&
           fault == o.fault;
  }
};

std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << "status " << std::hex << c.status << std::dec << " [" << c.field << "] length "
            << c.result_length << (c.fault.empty() ? "" : " FAULT ") << c.fault;
}

Call call(kv::LayoutRoutine routine, int32_t width, double value, int32_t decimals = 2) {
  const kvhost::GuardedCall g = kvhost::guarded_call(routine, width, decimals, value);
  Call c;
  c.status = g.status;
  c.field = g.field;
  c.result_length = g.result_length;
  c.fault = g.fault;
  return c;
}

using kvhost::name_text_fault;
using kvhost::work_area;

std::vector<std::string> names(const kv::WorkArea* area) {
  std::vector<std::string> out;
  for (int k = 0; k < kv::kNameCount; ++k) {
    const uint8_t* p = area->name_index[k];
    out.emplace_back(reinterpret_cast<const char*>(p + 1), p[0]);
  }
  return out;
}

// Day counts and second counts every sweep formats: in range, both limits,
// out of range, missing.
const double kValues[] = {16238.0, kv::kFirstDay, kv::kLastDay, kv::kLastDay + 0.5,
                          16238.0 * 86400 + 45296.25, 1e300, kvhost::Host::missing_value()};

class RobustnessTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(module_.load(kvhost::default_module_path(), &error)) << error;
    lang13_ = sample_language("h");
    lang0_ = sample_language("e", 1);  // routines 1 to 9 and 0: routine 9 is served too
  }

  // A host with both languages; the test changes it before start().
  void make_host(kvhost::Host& host) {
    kvhost::MessageTable table;
    lang13_.add_to(table, 13);
    lang0_.add_to(table, 0);
    host.set_messages(table);
  }

  // Starts the module on the host and answers its routine list (null when
  // the catalogue calls failed).
  kv::RoutineList* start(kvhost::Host& host) {
    host.activate();
    if (!module_.start(host)) return nullptr;
    kvhost::Catalogue catalogue;
    std::string error;
    kvhost::ask_catalogue(module_, &catalogue, &error);
    return catalogue.routines;
  }

  // Every format at widths -1 to 40 on every value.
  std::vector<Call> sweep(const kv::RoutineList* list) {
    std::vector<Call> calls;
    for (int k = 0; k < kv::kFormatCount; ++k)
      for (int32_t w = -1; w <= 40; ++w)
        for (double v : kValues) calls.push_back(call(list->routines[k + 1], w, v));
    return calls;
  }

  static void expect_sound(const std::vector<Call>& calls) {
    for (const Call& c : calls) {
      ASSERT_EQ(c.fault, "") << c;
      ASSERT_EQ(c.result_length, static_cast<int32_t>(c.field.size())) << c;
    }
  }

  kvhost::Module module_;
  Language lang13_, lang0_;
};

// ---------------------------------------------------------------------------
// Pools that give nothing
// ---------------------------------------------------------------------------
struct PoolCase {
  const char* block;
  int pool;
  int succeed;  // allocations of that pool that still succeed
  int type;     // the handler call that needs the block
};

const PoolCase kPoolCases[] = {
    {"module slot", 0, 0, 1},
    {"work area", 0, 1, 1},
    {"catalogue record", 1, 0, 1},
    {"routine list", 1, 0, 2},
};

TEST_F(RobustnessTest, PoolWithoutMemoryEndsInHostFatalAndTheModuleRecovers) {
  for (const PoolCase& c : kPoolCases) {
    SCOPED_TRACE(c.block);
    kvhost::Host host;
    make_host(host);
    host.fail_pool_after(c.pool, c.succeed);
    host.set_fatal_handler(jump_out_of_fatal);
    host.activate();
    ASSERT_NE(module_.start(host), nullptr);
    bool fatal = false;
    if (__builtin_setjmp(g_fatal_jump) == 0)
      module_.handler()(c.type);
    else
      fatal = true;
    EXPECT_TRUE(fatal);
    ASSERT_EQ(host.fatal_calls().size(), 1u);
    EXPECT_EQ(host.fatal_calls()[0].code, 1016);

    // The pool gives memory again: the next calls set up what is missing
    // and serve every format.
    host.fail_pool_after(c.pool, -1);
    kv::RoutineList* list = start(host);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(work_area(host), nullptr);
    EXPECT_EQ(name_text_fault(work_area(host)), "");
    expect_sound(sweep(list));
    EXPECT_EQ(call(list->routines[1 + kv::kHundfdd], 11, 16238.0).status, kOk);
  }
}

TEST_F(RobustnessTest, LayoutCallsAfterAFailedWorkAreaAreRefused) {
  kvhost::Host reference;
  make_host(reference);
  kv::RoutineList* list = start(reference);
  ASSERT_NE(list, nullptr);

  kvhost::Host host;
  make_host(host);
  host.fail_pool_after(0, 1);  // the slot, not the work area
  host.set_fatal_handler(jump_out_of_fatal);
  host.activate();
  module_.start(host);
  if (__builtin_setjmp(g_fatal_jump) == 0) module_.handler()(1);
  ASSERT_NE(host.environment(0)->module_slot, nullptr);
  ASSERT_EQ(work_area(host), nullptr);
  for (int k = 0; k < kv::kFormatCount; ++k) {
    SCOPED_TRACE(k);
    const Call c = call(list->routines[k + 1], 12, 16238.0);
    EXPECT_EQ(c.fault, "");
    if (k == kv::kHundfdn) continue;  // the weekday number reads no work area
    EXPECT_EQ(c.status, kNotServed);
    EXPECT_EQ(c.field, std::string(12, '*'));
  }
}

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
// The host's own fatal exit, observable as the process's end: a line on
// standard error and status 70. A handler that returns does not bring the
// module back: the default end follows.
void returning_handler(int32_t, int32_t) {}

TEST_F(RobustnessTest, PoolWithoutMemoryEndsTheProcessThroughTheHostsFatalExit) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  for (const PoolCase& c : kPoolCases) {
    for (bool returning : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.block << (returning ? ", returning handler" : ""));
      EXPECT_EXIT(
          {
            kvhost::Host host;
            make_host(host);
            host.fail_pool_after(c.pool, c.succeed);
            if (returning) host.set_fatal_handler(returning_handler);
            host.activate();
            module_.start(host);
            module_.handler()(c.type);
            std::fprintf(stderr, "the handler returned from a failed allocation\n");
            std::exit(0);
          },
          testing::ExitedWithCode(70), "fatal error 1016");
    }
  }
}
#endif

// ---------------------------------------------------------------------------
// A message service that fails on one message
// ---------------------------------------------------------------------------
TEST_F(RobustnessTest, AnyFailingMessageOfLanguage13FallsBackToLanguage0) {
  kvhost::Host english;
  {
    kvhost::MessageTable table;
    lang0_.add_to(table, 0);
    english.set_messages(table);
    english.set_highest_language(12);
  }
  kv::RoutineList* english_list = start(english);
  ASSERT_NE(english_list, nullptr);
  const std::vector<Call> expected = sweep(english_list);
  expect_sound(expected);
  const std::vector<std::string> english_names = names(work_area(english));

  for (int i = 0; i < 17; ++i) {
    for (int32_t answer : {-1, 1}) {
      SCOPED_TRACE(testing::Message() << "message " << i << " answers " << answer);
      kvhost::Host host;
      make_host(host);
      host.set_message_answer(Language::number(13, i), answer);
      kv::RoutineList* list = start(host);
      ASSERT_NE(list, nullptr);
      const kv::WorkArea* area = work_area(host);
      ASSERT_EQ(name_text_fault(area), "");
      // A positive answer with the text is a failure for rows and the word
      // message only; a name message takes it as success.
      const bool falls_back = answer < 0 || i < 12 || i == 16;
      EXPECT_EQ(area->loaded_language, falls_back ? 0 : 13);
      if (!falls_back) continue;
      EXPECT_EQ(names(area), english_names);
      const std::vector<Call> calls = sweep(list);
      ASSERT_EQ(calls.size(), expected.size());
      for (size_t c = 0; c < calls.size(); ++c) ASSERT_EQ(calls[c], expected[c]) << "call " << c;
    }
  }
}

// Both languages fail on the same message: the tables hold what was read
// before the failures. Layouts must still read only inside the name text
// (a first load that fails before the names has no name index at all).
TEST_F(RobustnessTest, SameMessageFailingInBothLanguagesLeavesReadableTables) {
  for (int i = 0; i < 17; ++i) {
    SCOPED_TRACE(testing::Message() << "message " << i);
    kvhost::Host host;
    make_host(host);
    host.set_message_answer(Language::number(13, i), -1);
    host.set_message_answer(Language::number(0, i), -1);
    kv::RoutineList* list = start(host);
    ASSERT_NE(list, nullptr);
    const kv::WorkArea* area = work_area(host);
    ASSERT_NE(area, nullptr);
    const std::string fault = name_text_fault(area);
    EXPECT_EQ(fault, "");
    if (fault.empty()) expect_sound(sweep(list));  // a bad index would be read
  }
}

// ---------------------------------------------------------------------------
// A message service that answers a huge length
// ---------------------------------------------------------------------------
// The service answers its own text, with the length asked for, for one
// message number and the host's answer for every other one.
struct HugeMessage {
  kv::HostMessageTextFn host_entry = nullptr;
  int32_t number = -1;
  int32_t length = 0;
};
HugeMessage g_huge;
const uint8_t kHugeText[16] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x',
                               'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};

int32_t KV_CDECL huge_message_text(int32_t table, int32_t number, const uint8_t** text,
                                   int32_t* length) {
  if (number != g_huge.number) return g_huge.host_entry(table, number, text, length);
  *text = kHugeText;
  *length = g_huge.length;
  return 0;
}

// Installs huge_message_text at the message service of the host.
void answer_huge_message(kvhost::Host& host, int32_t number, int32_t length) {
  kv::ServiceEntry& entry =
      host.context()->vector_table[kv::kHostMessageText.vector][kv::kHostMessageText.slot];
  if (entry != reinterpret_cast<kv::ServiceEntry>(&huge_message_text))
    g_huge.host_entry = reinterpret_cast<kv::HostMessageTextFn>(entry);
  entry = reinterpret_cast<kv::ServiceEntry>(&huge_message_text);
  g_huge.number = number;
  g_huge.length = length;
}

// A name or word message whose length is near 2^31, also where adding the
// bytes already used would pass 2^31, does not fit: the module reads it as
// it reads any message too long for the name text, and writes nothing
// outside the name text.
TEST_F(RobustnessTest, HugeMessageLengthsDoNotFitTheNameText) {
  // Bytes of the name text used before name message i (each name message
  // and its zero byte); the word message follows all four.
  auto used_before = [&](int i) {
    int32_t used = 0;
    for (int m = 0; m < i - 12 && m < 4; ++m) used += 1 + static_cast<int32_t>(lang13_.names[m].size());
    return used;
  };
  struct LengthCase {
    const char* what;
    int64_t (*length)(int32_t used);
  };
  const LengthCase lengths[] = {
      {"2^31-1", [](int32_t) -> int64_t { return INT32_MAX; }},
      {"2^31-2", [](int32_t) -> int64_t { return INT32_MAX - 1; }},
      {"2^31-3", [](int32_t) -> int64_t { return INT32_MAX - 2; }},
      {"2^31-1-used", [](int32_t used) -> int64_t { return INT32_MAX - used; }},
      {"2^31-2-used", [](int32_t used) -> int64_t { return INT32_MAX - 1 - used; }},
      {"2^31-3-used", [](int32_t used) -> int64_t { return INT32_MAX - 2 - used; }},
      {"2^30", [](int32_t) -> int64_t { return 1 << 30; }},
      {"501", [](int32_t) -> int64_t { return 501; }},
  };
  for (int i = 12; i <= 16; ++i) {
    // What the same message gives when its text is merely too long.
    Language too_long = lang13_;
    if (i == 16)
      too_long.words = std::string(600, 'x');
    else
      too_long.names[i - 12] = std::string(600, 'x');
    kvhost::Host reference;
    {
      kvhost::MessageTable table;
      too_long.add_to(table, 13);
      lang0_.add_to(table, 0);
      reference.set_messages(table);
    }
    kv::RoutineList* reference_list = start(reference);
    ASSERT_NE(reference_list, nullptr);
    const std::vector<std::string> expected_names = names(work_area(reference));
    const std::vector<Call> expected = sweep(reference_list);
    expect_sound(expected);

    for (const LengthCase& lc : lengths) {
      const int32_t length = static_cast<int32_t>(lc.length(used_before(i)));
      SCOPED_TRACE(testing::Message() << "message " << i << " length " << lc.what << " = " << length);
      kvhost::Host host;
      make_host(host);
      answer_huge_message(host, Language::number(13, i), length);
      kv::RoutineList* list = start(host);
      ASSERT_NE(list, nullptr);
      const kv::WorkArea* area = work_area(host);
      ASSERT_EQ(name_text_fault(area), "");
      EXPECT_EQ(area->loaded_language, 13);
      EXPECT_EQ(names(area), expected_names);
      const std::vector<Call> calls = sweep(list);
      ASSERT_EQ(calls.size(), expected.size());
      for (size_t c = 0; c < calls.size(); ++c) ASSERT_EQ(calls[c], expected[c]) << "call " << c;
    }
  }
}

// ---------------------------------------------------------------------------
// A host that cannot split dates
// ---------------------------------------------------------------------------
TEST_F(RobustnessTest, SplitFailureGivesTheMissingTextForEverySplittingRoutine) {
  // Routine of format k: k with language 13's data, k + 1 with language 0's.
  for (int16_t highest : {13, 12}) {
    kvhost::Host host;
    make_host(host);
    host.set_highest_language(highest);
    host.set_split_fails(true);
    kv::RoutineList* list = start(host);
    ASSERT_NE(list, nullptr);
    expect_sound(sweep(list));
    for (int k = 0; k < kv::kFormatCount; ++k) {
      const int routine = (k + (highest == 13 ? 0 : 1)) % 10;
      SCOPED_TRACE(testing::Message() << "routine " << routine);
      const double value = routine == kv::kRoutineDateTime ? 16238.0 * 86400 + 45296.0 : 16238.0;
      for (int32_t w = 1; w <= 40; ++w) {
        const Call c = call(list->routines[k + 1], w, value);
        if (routine == kv::kRoutineWeekdayNumber || routine == kv::kRoutineWeekdayName) {
          EXPECT_EQ(c.status, kOk) << c;  // they never split
          continue;
        }
        if (routine == kv::kRoutineDateTime && c.status == kOk) continue;  // too narrow for a date part
        EXPECT_EQ(c.status, kSplitFailed) << "width " << w << " " << c;
        EXPECT_EQ(c.field.substr(0, w - 1), std::string(w - 1, ' '));
        EXPECT_EQ(c.field.back(), '.');
      }
    }
  }
}

// A host whose split answers a month that is not 1 to 12 once cut toward
// zero: every splitting routine takes it as a split that failed, as a host
// that answers the failure does; a month of 1 to 12 with a fraction is its
// whole month.
double g_month_answer = 0.0;
kv::HostDateToYmdFn g_host_split = nullptr;

int32_t KV_CDECL split_with_month(double* year, double* month, double* day, double day_count) {
  const int32_t answer = g_host_split(year, month, day, day_count);
  *month = g_month_answer;
  return answer;
}

void answer_month(kvhost::Host& host, double month) {
  kv::ServiceEntry& entry =
      host.context()->vector_table[kv::kHostDateToYmd.vector][kv::kHostDateToYmd.slot];
  if (entry != reinterpret_cast<kv::ServiceEntry>(&split_with_month))
    g_host_split = reinterpret_cast<kv::HostDateToYmdFn>(entry);
  entry = reinterpret_cast<kv::ServiceEntry>(&split_with_month);
  g_month_answer = month;
}

TEST_F(RobustnessTest, MonthOutsideOneToTwelveIsASplitThatFailed) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double impossible[] = {0.0,   0.5,    0.999, -0.5,  -1.0,   -12.0,  13.0,    13.5,
                               24.0,  33.0,   34.0,  45.0,  46.0,   255.0,  256.0,   65536.0,
                               2147483647.0,  2147483648.0, 4294967309.0, -2147483648.0,
                               1e300, -1e300, inf,   -inf,  nan,    -nan};
  // Months 1 to 12 with a fraction are their whole month.
  const struct {
    double answer;
    double month;
  } whole[] = {{1.0, 1.0}, {1.75, 1.0}, {6.5, 6.0}, {12.0, 12.0}, {12.999, 12.0}};
  for (int16_t highest : {13, 12}) {  // routines 0 to 8, and 1 to 9
    SCOPED_TRACE(testing::Message() << "highest language " << highest);
    kvhost::Host failing;
    make_host(failing);
    failing.set_highest_language(highest);
    failing.set_split_fails(true);
    const std::vector<Call> expected = sweep(start(failing));
    for (double month : impossible) {
      SCOPED_TRACE(testing::Message() << "month " << month);
      kvhost::Host host;
      make_host(host);
      host.set_highest_language(highest);
      answer_month(host, month);
      kv::RoutineList* list = start(host);
      ASSERT_NE(list, nullptr);
      const std::vector<Call> calls = sweep(list);
      expect_sound(calls);
      ASSERT_EQ(calls.size(), expected.size());
      for (size_t c = 0; c < calls.size(); ++c) ASSERT_EQ(calls[c], expected[c]) << "call " << c;
    }
    for (const auto& row : whole) {
      SCOPED_TRACE(testing::Message() << "month " << row.answer);
      kvhost::Host reference, host;
      make_host(reference);
      make_host(host);
      reference.set_highest_language(highest);
      host.set_highest_language(highest);
      answer_month(reference, row.month);
      const std::vector<Call> expected_whole = sweep(start(reference));
      answer_month(host, row.answer);
      const std::vector<Call> calls = sweep(start(host));
      expect_sound(calls);
      EXPECT_EQ(calls, expected_whole);
    }
  }
}

// ---------------------------------------------------------------------------
// Tasks and environments
// ---------------------------------------------------------------------------
TEST_F(RobustnessTest, CurrentTaskAnswerOfOneServesTheMainTasksEnvironment) {
  kvhost::Host reference;
  make_host(reference);
  const std::vector<Call> expected = sweep(start(reference));

  kvhost::Host host;
  make_host(host);
  host.set_task_case(kvhost::TaskCase::kOne);
  host.set_current_environment(host.add_environment());
  kv::RoutineList* list = start(host);
  ASSERT_NE(list, nullptr);
  EXPECT_NE(work_area(host, 0), nullptr);
  EXPECT_EQ(host.environment(1)->module_slot, nullptr);
  EXPECT_EQ(host.decoy_environment()->module_slot, nullptr);
  EXPECT_EQ(sweep(list), expected);
}

TEST_F(RobustnessTest, LayoutCallBeforeAnyCatalogueCallIsRefused) {
  // The ten routines, from two other hosts: format k is served by routine k
  // with language 13's data and by routine k + 1 with language 0's.
  kvhost::Host hungarian, english;
  make_host(hungarian);
  make_host(english);
  english.set_highest_language(12);
  kv::RoutineList* list13 = start(hungarian);
  kv::RoutineList* list0 = start(english);
  ASSERT_NE(list13, nullptr);
  ASSERT_NE(list0, nullptr);
  // Routines 0 to 8 are formats 0 to 8 in language 13; routine 9 is
  // format 8 in language 0.
  std::vector<kv::LayoutRoutine> routines(list13->routines + 1,
                                          list13->routines + 1 + kv::kFormatCount);
  routines.push_back(list0->routines[1 + kv::kHundfdwn]);

  // A new host: mcn_main, then layout calls with no catalogue call.
  kvhost::Host host;
  make_host(host);
  host.activate();
  ASSERT_NE(module_.start(host), nullptr);
  for (int routine = 0; routine < kv::kRoutineCount; ++routine) {
    SCOPED_TRACE(testing::Message() << "routine " << routine);
    for (int32_t w : {-1, 0, 1, 12, 30}) {
      const Call c = call(routines[routine], w, 16238.0);
      EXPECT_EQ(c.fault, "") << c;
      const int32_t room = w > 0 ? w : 0;
      EXPECT_EQ(c.result_length, room);
      // The weekday number and the day-month-year date read no work area.
      if (routine == kv::kRoutineWeekdayNumber || routine == kv::kRoutineNumericDmy) continue;
      EXPECT_EQ(c.status, kNotServed) << c;
      EXPECT_EQ(c.field, std::string(room, '*'));
    }
  }
  EXPECT_TRUE(host.allocations().empty());
  EXPECT_EQ(host.environment(0)->module_slot, nullptr);
}

TEST_F(RobustnessTest, SecondMcnMainWithANewContextServesTheNewHostOnly) {
  kvhost::Host first;
  make_host(first);
  kv::RoutineList* list = start(first);
  ASSERT_NE(list, nullptr);
  const std::vector<Call> first_calls = sweep(list);
  expect_sound(first_calls);
  const kv::WorkArea* first_area = work_area(first);
  const std::vector<uint8_t> first_bytes(reinterpret_cast<const uint8_t*>(first_area),
                                         reinterpret_cast<const uint8_t*>(first_area + 1));

  // A second host with other words, and the routines of the first.
  kvhost::Host second;
  lang13_ = sample_language("Q");
  make_host(second);
  second.activate();
  EXPECT_EQ(module_.mcn_main()(second.context(), 0), module_.image());
  EXPECT_EQ(call(list->routines[1 + kv::kHundfdd], 11, 16238.0).status, kNotServed);
  module_.handler()(1);
  ASSERT_NE(work_area(second), nullptr);
  const std::vector<Call> second_calls = sweep(list);
  expect_sound(second_calls);
  EXPECT_NE(second_calls, first_calls);
  EXPECT_EQ(names(work_area(second))[0], "Qm01");
  // The first host's blocks are untouched, and serve it again once it is
  // the module's host again.
  EXPECT_EQ(std::memcmp(first_bytes.data(), first_area, first_bytes.size()), 0);
  first.activate();
  module_.mcn_main()(first.context(), 0);
  EXPECT_EQ(sweep(list), first_calls);
}

// ---------------------------------------------------------------------------
// Requests the host should never make
// ---------------------------------------------------------------------------
TEST_F(RobustnessTest, WidthsBelowOneGiveAnEmptyFieldWhateverTheDecimals) {
  kvhost::Host host;
  make_host(host);
  kv::RoutineList* list = start(host);
  ASSERT_NE(list, nullptr);
  for (int k = 0; k < kv::kFormatCount; ++k) {
    for (int32_t w : {INT32_MIN, -4096, -1, 0}) {
      for (int32_t d : {INT32_MIN, -1, 0, 31, 32, INT32_MAX}) {
        for (double v : kValues) {
          SCOPED_TRACE(testing::Message() << "format " << k << " width " << w << " decimals " << d);
          const Call c = call(list->routines[k + 1], w, v, d);
          EXPECT_EQ(c.fault, "");
          EXPECT_EQ(c.result_length, 0);
        }
      }
    }
  }
}

TEST_F(RobustnessTest, ExtremeDecimalsStayInsideTheDateAndTimeField) {
  kvhost::Host host;
  make_host(host);
  kv::RoutineList* list = start(host);
  ASSERT_NE(list, nullptr);
  kv::LayoutRoutine date_time = list->routines[1 + kv::kHundfdt];  // routine 7
  for (int32_t d : {INT32_MIN, -7, -1, 0, 9, 31, 32, 79, 80, 1000, INT32_MAX}) {
    for (int32_t w = 1; w <= 120; ++w) {
      const Call c = call(date_time, w, 16238.0 * 86400 + 86399.999999, d);
      ASSERT_EQ(c.fault, "") << "decimals " << d << " width " << w;
      ASSERT_EQ(c.result_length, w);
    }
  }
}


// ---------------------------------------------------------------------------
// Hostile time answers to the date and time
// ---------------------------------------------------------------------------
// A host whose minute or second service answers outside its promise (below
// 60): the date and time caps minutes and whole seconds at 2^31 - 2 before
// the carry of a rounded-up second, so no 32-bit count overflows; the date
// stays, minutes that do not fit show stars, and the seconds are what the
// host's number writer makes of the capped count and its rest.
struct TimeAnswer {
  const char* name;
  double minute;  // the answers; not-a-number: the host's own
  double second;
  int32_t decimals;
  const char* field;  // width 30; null: the host's text for an infinity
};

double g_minute_answer = 0.0, g_second_answer = 0.0;
kv::HostDoubleFn g_host_minute = nullptr, g_host_second = nullptr;

double KV_CDECL minute_answer(double s) {
  return g_minute_answer == g_minute_answer ? g_minute_answer : g_host_minute(s);
}
double KV_CDECL second_answer(double s) {
  return g_second_answer == g_second_answer ? g_second_answer : g_host_second(s);
}

const double kOwn = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const TimeAnswer kTimeAnswers[] = {
    {"second 2^31 - 1", kOwn, 2147483647.0, 0, "            4.ha0616. 08:30:**"},
    {"second 2^31 - 1, decimals", kOwn, 2147483647.0, 2, "         4.ha0616. 08:30:*****"},
    {"second 2^31 - 2 and a half", kOwn, 2147483646.5, 0, "            4.ha0616. 08:30:**"},
    {"second 2^31", kOwn, 2147483648.0, 0, "            4.ha0616. 08:30:**"},
    {"second 2^31, decimals", kOwn, 2147483648.0, 3, "        4.ha0616. 08:30:******"},
    {"second 1e300", kOwn, 1e300, 0, "            4.ha0616. 08:30:**"},
    {"second infinity", kOwn, kInf, 0, "            4.ha0616. 08:30:**"},
    // The host's own text for an infinity: only the date and minutes are
    // the module's.
    {"second infinity, decimals", kOwn, kInf, 2, nullptr},
    {"second minus infinity", kOwn, -kInf, 0, "            4.ha0616. 08:30:**"},
    {"second -2^31", kOwn, -2147483648.0, 0, "            4.ha0616. 08:30:**"},
    {"minute 2^31 - 1, second rounds up", 2147483647.0, 59.6, 0, "            4.ha0616. 08:**:00"},
    {"minute 2^31, second rounds up", 2147483648.0, 59.6, 0, "            4.ha0616. 08:**:00"},
    {"minute infinity, second rounds up", kInf, 59.9999, 2, "         4.ha0616. 08:**:00.00"},
    {"minute and second infinity", kInf, kInf, 0, "            4.ha0616. 08:**:**"},
};

void answer_time(kvhost::Host& host) {
  kv::ServiceEntry& minute =
      host.context()->vector_table[kv::kHostMinute.vector][kv::kHostMinute.slot];
  kv::ServiceEntry& second =
      host.context()->vector_table[kv::kHostSecond.vector][kv::kHostSecond.slot];
  g_host_minute = reinterpret_cast<kv::HostDoubleFn>(minute);
  g_host_second = reinterpret_cast<kv::HostDoubleFn>(second);
  minute = reinterpret_cast<kv::ServiceEntry>(&minute_answer);
  second = reinterpret_cast<kv::ServiceEntry>(&second_answer);
}

TEST_F(RobustnessTest, HugeMinuteOrSecondAnswersStayInsideTheTimeArea) {
  kvhost::Host host;
  make_host(host);
  answer_time(host);
  kv::RoutineList* list = start(host);
  ASSERT_NE(list, nullptr);
  kv::LayoutRoutine date_time = list->routines[1 + kv::kHundfdt];
  const double value = 16238.0 * 86400 + 30605.25;  // 08:30:05.25
  g_minute_answer = g_second_answer = kOwn;
  const Call plain = call(date_time, 30, value, 0);
  ASSERT_EQ(plain.status, kOk);
  for (const TimeAnswer& row : kTimeAnswers) {
    SCOPED_TRACE(row.name);
    g_minute_answer = row.minute;
    g_second_answer = row.second;
    for (int32_t w = 1; w <= 45; ++w) {
      const Call c = call(date_time, w, value, row.decimals);
      ASSERT_EQ(c.fault, "") << "width " << w << " " << c;
      ASSERT_EQ(c.status, kOk) << "width " << w << " " << c;
      ASSERT_EQ(c.result_length, w);
    }
    const Call c = call(date_time, 30, value, row.decimals);
    if (row.field)
      EXPECT_EQ(c.field, row.field);
    else
      EXPECT_EQ(c.field.substr(0, 24), "         4.ha0616. 08:30");
  }
  g_minute_answer = g_second_answer = kOwn;
  // The host's own answers again: the plain time.
  EXPECT_EQ(call(date_time, 30, value, 0), plain);
  EXPECT_EQ(plain.field, "            4.ha0616. 08:30:05");
}

}  // namespace
