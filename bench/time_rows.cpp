// kestrvol-time: the cost of one layout call on every row of the benchmark
// table, with a plain timing loop. The Windows build has no Google
// Benchmark, so this is how the DLL is timed (under Wine, like the tests);
// make bench runs it natively too, so that the two builds are also compared
// by one and the same loop.
//
// The rows and the realistic values are those of kestrvol-bench
// (bench/cases.h, bench/support.h), and each value is one FormatRequest and one call, set
// up as kestrvol-bench sets it up. Each repetition times every row in a
// shuffled order (fixed seed), each for at least the minimum time, in whole
// rounds of the 1024 values; a row's time is the median of its repetitions,
// in wall-clock nanoseconds per value.
//
//   kestrvol-time [--repetitions N] [--min-time SECONDS] [--module PATH] [--row NAME]
//                 [--rounds N]
//
// prints "row NAME NS" for every row in the table's order (only the named
// row with --row, for a profiler). With --rounds, it instead calls each row's
// routine (the named one's with --row) on exactly N rounds of the values,
// untimed, and prints "rounds NAME N CALLS": a run whose work is fixed, so that an instruction
// counter (perf stat, which runs the DLL under Wine where callgrind cannot)
// gives the cost of a call as the difference of two such runs
// (bench/count_dll_instructions.sh).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/cases.h"
#include "bench/support.h"

namespace {

const char kUsage[] =
    "usage: kestrvol-time [--repetitions N] [--min-time SECONDS] [--module PATH] [--row NAME]\n"
    "                     [--rounds N]\n"
    "Times one layout call on every row of the benchmark table with a plain\n"
    "loop over the benchmark's values of 1900-2100 (the bundled language data)\n"
    "and prints\n"
    "\"row NAME NS\" per row: wall-clock ns per value, the median of N\n"
    "repetitions (default 5) of at least SECONDS each (default 0.1). --row\n"
    "times the one row NAME (as printed: HUNDFDD/w11, HUNDFDT/w30/d2).\n"
    "--rounds N makes exactly N rounds of the values' calls on every row (or\n"
    "the --row one), untimed (0: none), and prints \"rounds NAME N CALLS\", for\n"
    "an instruction counter.\n";

// Keeps the compiler from dropping or merging the calls and the stores.
inline void clobber() { asm volatile("" : : : "memory"); }

double round_seconds(kv::LayoutRoutine routine, const kvbench::BenchCase& c,
                     std::vector<double>& cells, long rounds) {
  uint8_t out[64];
  kv::FormatRequest request = {};
  const auto start = std::chrono::steady_clock::now();
  for (long r = 0; r < rounds; ++r) {
    for (double& cell : cells) {
      request.width = c.width;
      request.decimals = c.decimals;
      request.value = &cell;
      request.output = out;
      request.output_size = c.width;
      volatile uint32_t status = routine(&request);
      (void)status;
      clobber();
    }
  }
  const auto stop = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(stop - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = 5;
  double min_time = 0.1;
  std::string module_path;
  std::string only_row;
  long fixed_rounds = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf("%s", kUsage);
      return 0;
    }
    if (arg == "--rounds" && i + 1 < argc) {
      const char* value = argv[++i];
      char* end = nullptr;
      const long number = std::strtol(value, &end, 10);
      if (end == value || *end != '\0' || number < 0 || number > 1000000) {
        std::fprintf(stderr, "kestrvol-time: --rounds needs a whole number 0 to 1000000, not \"%s\"\n",
                     value);
        return 2;
      }
      fixed_rounds = number;
      continue;
    }
    if ((arg == "--repetitions" || arg == "--min-time" || arg == "--module" || arg == "--row") &&
        i + 1 < argc) {
      const char* value = argv[++i];
      char* end = nullptr;
      if (arg == "--module" || arg == "--row") {
        (arg == "--module" ? module_path : only_row) = value;
        continue;
      }
      const double number = std::strtod(value, &end);
      if (end == value || *end != '\0' || !(number > 0) || number > 1e6) {
        std::fprintf(stderr, "kestrvol-time: %s needs a positive number, not \"%s\"\n",
                     arg.c_str(), value);
        return 2;
      }
      if (arg == "--repetitions") {
        repetitions = static_cast<int>(number);
        if (repetitions < 1) repetitions = 1;
      } else {
        min_time = number;
      }
      continue;
    }
    std::fprintf(stderr, "kestrvol-time: unexpected argument %s (see --help)\n", arg.c_str());
    return 2;
  }

  kvhost::ModuleOnHost module;
  kvbench::LoadOptions options;
  options.module_path = module_path;
  options.messages_path = kvbench::bundled_messages();
  std::string error;
  if (!kvbench::load_module(options, &module, &error)) {
    std::fprintf(stderr, "kestrvol-time: %s\n", error.c_str());
    return 1;
  }
  // The realistic values, on which the DLL's target is judged.
  std::vector<double> days = kvbench::day_values(kvbench::ValueSet::kRealistic, kvbench::kValueCount);
  std::vector<double> seconds =
      kvbench::second_values(kvbench::ValueSet::kRealistic, kvbench::kValueCount);

  const int rows = kvbench::kCaseCount;
  bool row_found = only_row.empty();
  for (int i = 0; i < rows; ++i) {
    row_found = row_found || kvbench::row_name(kvbench::kCases[i]) == only_row;
  }
  if (!row_found) {
    std::fprintf(stderr, "kestrvol-time: no row %s\n", only_row.c_str());
    return 2;
  }
  if (fixed_rounds >= 0) {
    for (int i = 0; i < rows; ++i) {
      const kvbench::BenchCase& c = kvbench::kCases[i];
      if (!only_row.empty() && kvbench::row_name(c) != only_row) continue;
      std::vector<double>& cells = c.seconds ? seconds : days;
      round_seconds(module.routine(c.format_index), c, cells, fixed_rounds);
      std::printf("rounds %s %ld %ld\n", kvbench::row_name(c).c_str(), fixed_rounds,
                  fixed_rounds * static_cast<long>(cells.size()));
    }
    return 0;
  }
  std::vector<std::vector<double>> samples(static_cast<size_t>(rows));
  std::vector<int> order(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) order[static_cast<size_t>(i)] = i;
  uint32_t seed = 20261220u;
  for (int rep = 0; rep < repetitions; ++rep) {
    // Fisher-Yates with a fixed linear congruential sequence.
    for (int i = rows - 1; i > 0; --i) {
      seed = seed * 1664525u + 1013904223u;
      std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>((seed >> 8) % (i + 1))]);
    }
    for (int index : order) {
      const kvbench::BenchCase& c = kvbench::kCases[index];
      if (!only_row.empty() && kvbench::row_name(c) != only_row) continue;
      std::vector<double>& cells = c.seconds ? seconds : days;
      const kv::LayoutRoutine routine = module.routine(c.format_index);
      round_seconds(routine, c, cells, 1);  // warm up
      long rounds = 1;
      double elapsed = round_seconds(routine, c, cells, rounds);
      while (elapsed < min_time) {
        rounds = elapsed > 0 ? static_cast<long>(rounds * (min_time * 1.2 / elapsed)) + 1
                             : rounds * 10;
        elapsed = round_seconds(routine, c, cells, rounds);
      }
      samples[static_cast<size_t>(index)].push_back(elapsed * 1e9 /
                                                    (static_cast<double>(rounds) * cells.size()));
    }
  }
  for (int i = 0; i < rows; ++i) {
    std::vector<double>& v = samples[static_cast<size_t>(i)];
    if (v.empty()) continue;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
    std::printf("row %s %.2f\n", kvbench::row_name(kvbench::kCases[i]).c_str(), median);
  }
  return 0;
}
