/*
 * Prepares a benchmark run: the module opened on a configured host, and input values computed
 * without any random source, so the same count gives the same values in the same order. Second
 * counts are built from the day counts, slot by slot.
 */
#include "bench/support.h"

#include <utility>

#include "contract/date_range.h"
#include "host/calendar.h"

namespace kvbench {

std::string bundled_messages() { return std::string(KV_SOURCE_ROOT) + "/data/languages.msg"; }

bool load_module(const LoadOptions& options, kvhost::ModuleOnHost* loaded, std::string* error) {
  kvhost::MessageTable messages;
  if (!kvhost::load_messages_file(options.messages_path, &messages, error)) return false;
  // The host gets its settings only after the messages file was read, and before the module opens,
  // so the opening already sees them.
  kvhost::Host& host = loaded->host();
  host.set_messages(std::move(messages));
  host.set_highest_language(options.highest_language);
  host.set_double_byte(options.double_byte);
  return loaded->open_with_catalogue(options.module_path, error);
}

namespace {

std::vector<double> spread_over(int64_t first, int64_t last, int count) {
  std::vector<double> days(static_cast<size_t>(count));
  const int64_t span = last - first;
  // Slot i holds the date of position (i * stride) mod count; a stride
  // coprime to count visits every position once.
  int64_t stride = count / 2 + 1;
  // Euclid's algorithm. For 1024 values the stride 513 is coprime at once, and slots 0, 1, 2 take
  // positions 0, 513, 2; for 10 values, 6 shares a factor and 7 is taken.
  auto gcd = [](int64_t a, int64_t b) {
    while (b != 0) {
      const int64_t r = a % b;
      a = b;
      b = r;
    }
    return a;
  };
  while (count > 1 && gcd(stride, count) != 1) ++stride;
  for (int i = 0; i < count; ++i) {
    const int64_t position = (static_cast<int64_t>(i) * stride) % count;
    // Dividing by count - 1 puts the last position exactly on last: 0 to 10 in five values gives
    // 0, 2, 5, 7, 10. A single value would divide by zero, so it takes first.
    const int64_t day = count > 1 ? first + span * position / (count - 1) : first;
    days[static_cast<size_t>(i)] = static_cast<double>(day);
  }
  return days;
}

std::vector<double> seconds_on(const std::vector<double>& days) {
  std::vector<double> seconds(days.size());
  for (size_t i = 0; i < days.size(); ++i) {
    // Slot 0 is 01:00:00 and slot 1 is 03:11:59. The fraction stays between 0.000125 and 0.999125,
    // so a value is never a whole second and never leaves its day.
    const int64_t of_day = (static_cast<int64_t>(i) * 7919 + 3600) % 86400;
    const double fraction = static_cast<double>((i * 3137) % 1000) / 1000.0 + 0.000125;
    seconds[i] = days[i] * 86400.0 + static_cast<double>(of_day) + fraction;
  }
  return seconds;
}

}  // namespace

std::vector<double> date_spread(int count) {
  return spread_over(static_cast<int64_t>(kv::kFirstDay), static_cast<int64_t>(kv::kLastDay),
                     count);
}

std::vector<double> datetime_spread(int count) { return seconds_on(date_spread(count)); }

const char* value_set_name(ValueSet set) {
  return set == ValueSet::kRealistic ? "1900-2100" : "full";
}

std::vector<double> day_values(ValueSet set, int count) {
  if (set == ValueSet::kFull) return date_spread(count);
  return spread_over(kvhost::days_from_civil(1900, 1, 1), kvhost::days_from_civil(2100, 12, 31),
                     count);
}

std::vector<double> second_values(ValueSet set, int count) {
  return seconds_on(day_values(set, count));
}

}  // namespace kvbench
