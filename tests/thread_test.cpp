// Layout calls from eight threads at once, through the real module on the
// replacement host: all on one task environment, and spread over eight
// environments of which half hold language 13 and half language 0. Every
// thread's every field must be the one a single thread gets.
//
// make tsan runs this program in a ThreadSanitizer build (build/tsan), so a
// data race anywhere in the module or the host fails it. The one race
// allowed is listed in tests/tsan.supp: the byte the module stores in the
// host's vector-use table before each service call.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "contract/work_area.h"
#include "contract/formats.h"
#include "contract/date_range.h"
#include "host/host.h"
#include "host/messages.h"
#include "host/module_on_host.h"

#ifndef KV_SOURCE_ROOT
#define KV_SOURCE_ROOT "."
#endif

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 40;

struct Request {
  int format;
  int32_t width;
  int32_t decimals;
  double value;
};

// Every format at widths 1 to 40 on a few values: inside the range, before
// 1960, its ends and past them, and the missing value (which goes to the
// host's missing-value service).
std::vector<Request> requests() {
  const double days[] = {16238, -40833, 18535.5, kv::kFirstDay, kv::kLastDay, kv::kLastDay + 1, 0};
  const double seconds[] = {1402993805.25, -1, 86399.5, (kv::kFirstDay - 1) * 86400,
                            569722521599.5, 0};
  std::vector<Request> out;
  for (int format = 0; format < kv::kFormatCount; ++format) {
    for (int32_t width = 1; width <= 40; ++width) {
      if (format == kv::kHundfdt) {
        for (double s : seconds) out.push_back({format, width, width % 4, s});
      } else {
        for (double d : days) out.push_back({format, width, 0, d});
      }
      out.push_back({format, width, 0, kvhost::Host::missing_value()});
    }
  }
  return out;
}

struct Field {
  uint32_t status;
  int32_t length;
  std::string bytes;
  bool operator==(const Field& o) const {
    return status == o.status && length == o.length && bytes == o.bytes;
  }
};

Field format(const kv::RoutineList* list, const Request& r) {
  std::vector<uint8_t> field(static_cast<size_t>(r.width), 0);
  double value = r.value;
  kv::FormatRequest request{};
  request.width = r.width;
  request.decimals = r.decimals;
  request.value = &value;
  request.output = field.data();
  request.output_size = r.width;
  const uint32_t status = list->routines[1 + r.format](&request);
  return Field{status, request.result_length, std::string(field.begin(), field.end())};
}

std::vector<Field> format_all(const kv::RoutineList* list, const std::vector<Request>& rs) {
  std::vector<Field> out;
  out.reserve(rs.size());
  for (const Request& r : rs) out.push_back(format(list, r));
  return out;
}

class Threads : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(kvhost::load_messages_file(KV_SOURCE_ROOT "/data/languages.msg", &messages_,
                                           &error))
        << error;
    host_.set_messages(messages_);
    ASSERT_TRUE(module_.open("", &error)) << error;
  }

  void TearDown() override { kvhost::Host::set_thread_environment(-1); }

  // The catalogue calls in environment index, with the host's highest
  // language at highest while the module loads its language.
  const kv::RoutineList* load_environment(int index, int16_t highest) {
    host_.set_current_environment(index);
    host_.set_highest_language(highest);
    std::string error;
    EXPECT_TRUE(module_.ask_catalogue(&error)) << error;
    const kv::RoutineList* list = module_.catalogue().routines;
    EXPECT_NE(host_.environment(index)->module_slot, nullptr);
    return list;
  }

  // Runs kThreads threads, thread t on environment environment_of[t] (-1:
  // the current one), each kRounds times over every request; answers how
  // many fields differed from expected[environment].
  // lists[e] is the routine list of environment e (a language's rows may
  // choose other routines).
  int run(const std::vector<const kv::RoutineList*>& lists, const std::vector<int>& environment_of,
          const std::vector<std::vector<Field>>& expected) {
    const std::vector<Request> rs = requests();
    std::atomic<int> differences{0};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        const int environment = environment_of[static_cast<size_t>(t)];
        kvhost::Host::set_thread_environment(environment);
        const size_t e = static_cast<size_t>(environment < 0 ? 0 : environment);
        const std::vector<Field>& want = expected[e];
        const kv::RoutineList* list = lists[e];
        ready.fetch_add(1);
        while (ready.load() < kThreads) std::this_thread::yield();  // start together
        for (int round = 0; round < kRounds; ++round) {
          // Each thread starts at another place, so that different routines
          // run side by side.
          for (size_t n = 0; n < rs.size(); ++n) {
            const size_t i = (n + static_cast<size_t>(t) * rs.size() / kThreads) % rs.size();
            if (!(format(list, rs[i]) == want[i])) differences.fetch_add(1);
          }
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    return differences.load();
  }

  kvhost::MessageTable messages_;
  kvhost::ModuleOnHost module_;
  kvhost::Host& host_ = module_.host();
};

TEST_F(Threads, EightThreadsOnOneEnvironmentGetTheFieldsOfOne) {
  const kv::RoutineList* list = load_environment(0, 13);
  const std::vector<std::vector<Field>> expected = {format_all(list, requests())};
  const int64_t missing_before = host_.format_missing_log().count;
  EXPECT_EQ(run({list}, std::vector<int>(kThreads, -1), expected), 0);
  // The host's request log counts under its lock: no call is lost.
  int64_t missing_per_pass = 0;
  for (const Request& r : requests()) missing_per_pass += std::isnan(r.value) ? 1 : 0;
  EXPECT_EQ(host_.format_missing_log().count - missing_before,
            missing_per_pass * kThreads * kRounds);
}

TEST_F(Threads, EightThreadsOnEightEnvironmentsKeepTheirOwnLanguage) {
  // Environments 0, 2, 4, 6 load language 13 (Hungarian in the bundled
  // data), 1, 3, 5, 7 language 0 (English): the highest language is 12
  // while they load.
  std::vector<const kv::RoutineList*> lists;
  for (int e = 0; e < kThreads; ++e) {
    if (e > 0) {
      ASSERT_EQ(host_.add_environment(), e);
    }
    lists.push_back(load_environment(e, e % 2 == 0 ? 13 : 12));
  }
  std::vector<std::vector<Field>> expected;
  std::vector<int> environment_of;
  for (int e = 0; e < kThreads; ++e) {
    kvhost::Host::set_thread_environment(e);
    expected.push_back(format_all(lists[static_cast<size_t>(e)], requests()));
    environment_of.push_back(e);
    EXPECT_EQ(expected.back(), expected[static_cast<size_t>(e % 2)]) << "environment " << e;
  }
  kvhost::Host::set_thread_environment(-1);
  ASSERT_FALSE(expected[0] == expected[1]) << "the two languages give the same fields";
  for (int e = 1; e < kThreads; ++e) {
    EXPECT_NE(host_.environment(e)->module_slot, host_.environment(e - 1)->module_slot);
  }
  EXPECT_EQ(run(lists, environment_of, expected), 0);
}

}  // namespace
