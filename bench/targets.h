// The speed targets of bench/targets.json, the one file that says them:
// kestrvol-bench judges its ratios by it, as bench/count_instructions.sh,
// bench/batch_throughput.sh and scripts/performance_tables.py judge theirs.
#ifndef KESTRVOL_BENCH_TARGETS_H
#define KESTRVOL_BENCH_TARGETS_H

#include <string>
#include <vector>

namespace kvbench {

struct Target {
  std::string name;
  std::string what;
  std::string measure;              // "strftime/kestrvol", "dll/so", ...
  std::vector<std::string> rows;    // row patterns ("HUNDFDT/*", "*")
  std::vector<std::string> inputs;  // batch inputs
  bool at_least = false;            // the value is to be >= limit, else <= limit
  double limit = 0.0;
};

// The source tree's bench/targets.json.
std::string targets_path();

// Reads the targets; false with a one-line reason.
bool load_targets(const std::string& path, std::vector<Target>* targets, std::string* error);

// Whether a row pattern takes a row: equal, or a pattern ending in "*"
// whose text before it starts the row.
bool pattern_takes(const std::string& pattern, const std::string& row);

// The targets of one measure that take a row.
std::vector<const Target*> targets_for(const std::vector<Target>& targets,
                                       const std::string& measure, const std::string& row);

inline bool target_met(const Target& t, double value) {
  return t.at_least ? value >= t.limit : value <= t.limit;
}

}  // namespace kvbench

#endif
