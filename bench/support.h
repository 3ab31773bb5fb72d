// What every benchmark program shares: the module loaded by the replacement
// host exactly as a host loads it, and the fixed spreads of values.
#ifndef KESTRVOL_BENCH_SUPPORT_H
#define KESTRVOL_BENCH_SUPPORT_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"

namespace kvbench {

// The module started on a host with a messages file, the catalogue and the
// routine list asked for, as a host does before its first value.
struct LoadedModule {
  std::unique_ptr<kvhost::Host> host;
  kvhost::Module module;
  kv::FormatCatalogue* catalogue = nullptr;
  kv::RoutineList* routines = nullptr;

  // The routine of a format (catalogue index 0 to 8).
  kv::LayoutRoutine routine(int format) const { return routines->routines[1 + format]; }
};

struct LoadOptions {
  std::string module_path;      // empty: kvhost::default_module_path()
  std::string messages_path;    // a messages file
  int16_t highest_language = 13;
  bool double_byte = false;
};

// Loads and starts the module; false with a one-line reason on failure.
bool load_module(const LoadOptions& options, LoadedModule* loaded, std::string* error);

// The bundled language data of the source tree.
std::string bundled_messages();

// Host day 0 is 1 January 1960, 3653 days before 1 January 1970.
constexpr int64_t kDaysFrom1960To1970 = 3653;

// count whole day counts spread evenly over the date range, both limits
// included, in a shuffled but fixed order so that neighbouring calls do not
// share a year.
std::vector<double> date_spread(int count);

// count second counts over the same days, each with a time of day that
// walks through the whole day and a fraction of a second.
std::vector<double> datetime_spread(int count);

}  // namespace kvbench

#endif
