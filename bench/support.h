// What every benchmark program shares: the module loaded on the replacement
// host exactly as a host loads it (kvhost::ModuleOnHost) with a messages
// file, and the fixed spreads of values.
#ifndef KESTRVOL_BENCH_SUPPORT_H
#define KESTRVOL_BENCH_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/module_on_host.h"

namespace kvbench {

struct LoadOptions {
  std::string module_path;      // empty: kvhost::default_module_path()
  std::string messages_path;    // a messages file
  int16_t highest_language = 13;
  bool double_byte = false;
};

// Loads and starts the module on the loaded module's host with the
// messages file, and asks for the catalogue; false with a one-line reason.
bool load_module(const LoadOptions& options, kvhost::ModuleOnHost* loaded, std::string* error);

// The bundled language data of the source tree.
std::string bundled_messages();

// count whole day counts spread evenly over the date range, both limits
// included, in a shuffled but fixed order so that neighbouring calls do not
// share a year.
std::vector<double> date_spread(int count);

// count second counts over the same days, each with a time of day that
// walks through the whole day and a fraction of a second.
std::vector<double> datetime_spread(int count);

// The two sets of values the benchmarks run on: the realistic one, the days
// of the years 1900 to 2100, on which the targets are judged, and the
// whole date range beside it.
enum class ValueSet { kRealistic, kFull };
constexpr ValueSet kValueSets[] = {ValueSet::kRealistic, ValueSet::kFull};
// "1900-2100" or "full", as results.json names them.
const char* value_set_name(ValueSet set);

// As date_spread and datetime_spread, over the days of the set.
std::vector<double> day_values(ValueSet set, int count);
std::vector<double> second_values(ValueSet set, int count);

}  // namespace kvbench

#endif
