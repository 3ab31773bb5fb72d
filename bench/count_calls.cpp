// kestrvol-count: the calls whose instructions callgrind counts. For every
// row of the benchmark table it calls the format's routine N times on the
// table's values and has callgrind dump the counts of exactly those calls,
// then does the same with no call at all, so that what the loop costs by
// itself can be taken off. Run it under
//
//   valgrind --tool=callgrind --collect-atstart=no kestrvol-count N
//
// and read the dumps with bench/count_instructions.sh, which splits each
// into the module's instructions (kestrvol.so) and the host's (everything
// else the calls reach) and divides by N. Outside valgrind it only calls.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/cases.h"
#include "bench/support.h"

namespace {

__attribute__((noinline)) void run_calls(kv::LayoutRoutine routine, std::vector<double>& cells,
                                         long calls, int32_t width, int32_t decimals,
                                         uint8_t* out) {
  kv::FormatRequest request = {};
  size_t next = 0;
  for (long i = 0; i < calls; ++i) {
    request.width = width;
    request.decimals = decimals;
    request.value = &cells[next];
    request.output = out;
    request.output_size = width;
    routine(&request);
    if (++next == cells.size()) next = 0;
  }
}

void count(const char* label, kv::LayoutRoutine routine, std::vector<double>& cells, long calls,
           const kvbench::BenchCase& c) {
  uint8_t out[64];
  CALLGRIND_ZERO_STATS;
  CALLGRIND_TOGGLE_COLLECT;
  run_calls(routine, cells, calls, c.width, c.decimals, out);
  CALLGRIND_TOGGLE_COLLECT;
  CALLGRIND_DUMP_STATS_AT(label);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    std::printf(
        "usage: kestrvol-count N\n"
        "Calls each row's routine N times (a multiple of 1024 covers the value\n"
        "spread evenly) and then 0 times, with callgrind dumping the counts of\n"
        "each run as \"ROW/N\" and \"ROW/0\": every row on the values of 1900-2100,\n"
        "then on the whole date range (ROW ending in \"/full\").\n"
        "Meant to run under callgrind; see bench/count_instructions.sh.\n");
    return argc == 2 ? 0 : 2;
  }
  char* end = nullptr;
  const long calls = std::strtol(argv[1], &end, 10);
  if (!end || *end != '\0' || calls < 1) {
    std::fprintf(stderr, "kestrvol-count: N must be a positive whole number\n");
    return 2;
  }
  kvhost::ModuleOnHost module;
  kvbench::LoadOptions options;
  options.messages_path = kvbench::bundled_messages();
  std::string error;
  if (!kvbench::load_module(options, &module, &error)) {
    std::fprintf(stderr, "kestrvol-count: %s\n", error.c_str());
    return 1;
  }
  for (kvbench::ValueSet set : kvbench::kValueSets) {
    std::vector<double> days = kvbench::day_values(set, kvbench::kValueCount);
    std::vector<double> seconds = kvbench::second_values(set, kvbench::kValueCount);
    for (int i = 0; i < kvbench::kCaseCount; ++i) {
      const kvbench::BenchCase& c = kvbench::kCases[i];
      std::vector<double>& cells = c.seconds ? seconds : days;
      const kv::LayoutRoutine routine = module.routine(c.format_index);
      const std::string row = kvbench::row_label(c, set);
      count((row + "/" + std::to_string(calls)).c_str(), routine, cells, calls, c);
      count((row + "/0").c_str(), routine, cells, 0, c);
    }
  }
  return 0;
}
