// kestrvol-bench: the cost of one layout call, side by side with what a
// user would pick instead.
//
// The module is the built kestrvol.so, loaded and started by the
// replacement host as a host loads it; each format's routine comes from the
// routine list of the catalogue, and every value is one FormatRequest and
// one call. The peers write the equivalent text for the same values in the
// same binary: strftime (with gmtime_r, and snprintf for the seconds'
// decimals), {fmt} (with gmtime_r) and ICU's SimpleDateFormat. The floor is
// the host's split of the day count plus a copy of w bytes, which no layout
// can beat; the physical floor (bench/phys_floor.h) a plain routine that
// writes the module's bytes with a split of its own.
//
// Every row runs on two sets of values (bench/support.h): the days of 1900
// to 2100, on which the targets of bench/targets.json are judged, and the
// whole date range. Every benchmark formats the same fixed spread of values
// per iteration; the table reports CPU nanoseconds per value, the median of
// the repetitions, and the ratios from this one run.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/peers.h"
#include "bench/phys_floor.h"
#include "bench/support.h"
#include "bench/targets.h"
#include "contract/date_range.h"
#include "contract/formats.h"

namespace {

using kvbench::kValueCount;

using kvbench::ValueSet;

struct State {
  kvhost::ModuleOnHost module;
  kvbench::PeerLocales locales;
  std::vector<double> days[2];  // by ValueSet
  std::vector<double> seconds[2];
  uint8_t separator = '.';
  std::vector<kvbench::Target> targets;
};

State* g_state = nullptr;

// A row on one set of values: what every benchmark function is handed.
struct Job {
  const kvbench::BenchCase* c;
  ValueSet set;
};

const std::vector<double>& values_of(const Job& job) {
  const int k = static_cast<int>(job.set);
  return job.c->seconds ? g_state->seconds[k] : g_state->days[k];
}

void bench_kestrvol(benchmark::State& state, Job job) {
  const kvbench::BenchCase* c = job.c;
  const kv::LayoutRoutine routine = g_state->module.routine(c->format_index);
  std::vector<double> cells = values_of(job);
  uint8_t out[64];
  kv::FormatRequest request = {};
  for (auto _ : state) {
    for (double& cell : cells) {
      request.width = c->width;
      request.decimals = c->decimals;
      request.value = &cell;
      request.output = out;
      request.output_size = c->width;
      benchmark::DoNotOptimize(routine(&request));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cells.size()));
}

void bench_strftime(benchmark::State& state, Job job) {
  const kvbench::BenchCase* c = job.c;
  const std::vector<double>& values = values_of(job);
  char out[128];
  for (auto _ : state) {
    for (double v : values) {
      benchmark::DoNotOptimize(kvbench::strftime_text(*c, v, out, sizeof out));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void bench_fmt(benchmark::State& state, Job job) {
  const kvbench::BenchCase* c = job.c;
  const std::vector<double>& values = values_of(job);
  const std::locale& locale = g_state->locales.fmt_locale;
  char out[256];
  for (auto _ : state) {
    for (double v : values) {
      benchmark::DoNotOptimize(kvbench::fmt_text(*c, locale, v, out));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void bench_icu(benchmark::State& state, Job job) {
  const kvbench::BenchCase* c = job.c;
  const std::vector<double>& values = values_of(job);
  kvbench::IcuPeer icu(*c);
  if (!icu.ok()) {
    state.SkipWithError("ICU refused the pattern");
    return;
  }
  for (auto _ : state) {
    for (double v : values) {
      benchmark::DoNotOptimize(icu.format(v));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

// The host's split of the day count, reached as the module reaches it, and
// a copy of w bytes of the module's text.
void bench_floor(benchmark::State& state, Job job) {
  const kvbench::BenchCase* c = job.c;
  const std::vector<double>& values = values_of(job);
  kv::HostContext* host = g_state->module.host().context();
  auto entry = [host](kv::ServiceNumber n) { return host->vector_table[n.vector][n.slot]; };
  const auto datetime_date = reinterpret_cast<kv::HostDoubleFn>(entry(kv::kHostDatetimeDate));
  const auto date_part = reinterpret_cast<kv::HostDoubleFn>(entry(kv::kHostDatePart));
  const auto date_to_ymd = reinterpret_cast<kv::HostDateToYmdFn>(entry(kv::kHostDateToYmd));
  uint8_t text[64];
  std::memset(text, '.', sizeof text);
  uint8_t out[64];
  const size_t width = static_cast<size_t>(c->width);
  for (auto _ : state) {
    for (double v : values) {
      const double day = c->seconds ? datetime_date(v) : v;
      double year, month, day_of_month;
      benchmark::DoNotOptimize(date_to_ymd(&year, &month, &day_of_month, date_part(day)));
      std::memcpy(out, text, width);
      benchmark::DoNotOptimize(out);
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

// The physical floor: the plain routine's bytes for every value.
void bench_phys_floor(benchmark::State& state, Job job) {
  const kvbench::BenchCase* c = job.c;
  const std::vector<double>& values = values_of(job);
  const uint8_t separator = g_state->separator;
  uint8_t out[64];
  for (auto _ : state) {
    for (double v : values) {
      kvbench::phys_floor_text(*c, separator, v, out);
      benchmark::DoNotOptimize(out);
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

// Whether the plain routine writes the module's bytes for every value of
// the job; the physical floor is timed only then.
bool phys_floor_agrees(const Job& job) {
  const kvbench::BenchCase& c = *job.c;
  if (!kvbench::has_phys_floor(c)) return false;
  for (double v : values_of(job)) {
    uint8_t module_text[64];
    uint8_t plain_text[64];
    g_state->module.format(c.format_index, c.width, c.decimals, v, module_text);
    kvbench::phys_floor_text(c, g_state->separator, v, plain_text);
    if (std::memcmp(module_text, plain_text, static_cast<size_t>(c.width)) != 0) {
      std::fprintf(stderr, "kestrvol-bench: the physical floor of %s writes other bytes for %.17g;"
                   " not timed\n", kvbench::row_label(c, job.set).c_str(), v);
      return false;
    }
  }
  return true;
}

const char* const kPeers[] = {"kestrvol", "strftime", "fmt", "icu", "floor", "phys_floor"};
constexpr int kPeerCount = 6;


// Collects CPU nanoseconds per value of every repetition; prints one
// progress line per benchmark on standard error.
class TableReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const auto items = run.counters.find("items_per_second");
      if (items == run.counters.end() || run.iterations == 0) continue;
      // items per second of CPU time, so CPU ns per item is its inverse.
      const double ns = 1e9 / items->second.value;
      samples_[run.benchmark_name()].push_back(ns);
      std::fprintf(stderr, "  %-28s %9.1f ns/value\n", run.benchmark_name().c_str(), ns);
    }
  }
  double median(const std::string& name) const {
    const auto found = samples_.find(name);
    if (found == samples_.end() || found->second.empty()) return 0.0;
    std::vector<double> v = found->second;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
  }

 private:
  std::map<std::string, std::vector<double>> samples_;
};

std::string latin2_to_utf8(const uint8_t* bytes, size_t count) {
  iconv_t cd = iconv_open("UTF-8", "ISO-8859-2");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(bytes, bytes + count);
  std::string in(bytes, bytes + count);
  std::string out(count * 4 + 4, '\0');
  char* src = &in[0];
  char* dst = &out[0];
  size_t left = count;
  size_t room = out.size();
  iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  out.resize(out.size() - room);
  return out;
}

std::string cpu_model() {
  std::ifstream info("/proc/cpuinfo");
  std::string line;
  while (std::getline(info, line)) {
    if (line.compare(0, 10, "model name") == 0) {
      const size_t colon = line.find(':');
      if (colon != std::string::npos) return line.substr(colon + 2);
    }
  }
  return "unknown";
}

// Each case's texts for one value, 16 June 2004 (08:30:05.25 for the
// second counts), so that the table's rows can be seen to write the same.
void print_samples() {
  std::printf("Texts for 16 June 2004 (08:30:05.25), kestrvol shown as UTF-8 between [ ]:\n");
  for (int i = 0; i < kvbench::kCaseCount; ++i) {
    const kvbench::BenchCase& c = kvbench::kCases[i];
    double value = c.seconds ? 16238.0 * 86400.0 + 30605.25 : 16238.0;
    uint8_t out[64];
    g_state->module.format(c.format_index, c.width, c.decimals, value, out);
    char s[128];
    const size_t sn = kvbench::strftime_text(c, value, s, sizeof s);
    char f[256];
    const size_t fn = kvbench::fmt_text(c, g_state->locales.fmt_locale, value, f);
    kvbench::IcuPeer icu(c);
    if (icu.ok()) icu.format(value);
    std::printf("  %-16s [%s]  strftime \"%.*s\"  fmt \"%.*s\"  icu \"%s\"\n",
                kvbench::row_name(c).c_str(), latin2_to_utf8(out, static_cast<size_t>(c.width)).c_str(),
                static_cast<int>(sn), s, static_cast<int>(fn), f,
                icu.ok() ? icu.utf8().c_str() : "(pattern refused)");
  }
  std::printf("\n");
}

// The ratios the targets judge, by their measure's name.
double measure_of(const std::string& measure, const double* ns) {
  const double kv = ns[0] > 0 ? ns[0] : 1e-9;
  if (measure == "strftime/kestrvol") return ns[1] / kv;
  if (measure == "fmt/kestrvol") return ns[2] / kv;
  if (measure == "icu/kestrvol") return ns[3] / kv;
  if (measure == "kestrvol/phys_floor") return ns[5] > 0 ? kv / ns[5] : -1.0;
  return -1.0;
}

const char* const kMeasures[] = {"strftime/kestrvol", "fmt/kestrvol", "icu/kestrvol",
                                 "kestrvol/phys_floor"};

void print_table(const TableReporter& reporter) {
  std::vector<std::string> misses;
  for (ValueSet set : kvbench::kValueSets) {
    std::printf("Values %s:\n", kvbench::value_set_name(set));
    std::printf("%-9s %-6s %8s %8s %8s %8s %7s %7s | %6s %6s %6s %6s %6s | %s\n", "format",
                "width", "kestrvol", "strftime", "fmt", "ICU", "floor", "phys", "str/kv",
                "fmt/kv", "ICU/kv", "kv/fl", "kv/ph", "targets");
    for (int i = 0; i < kvbench::kCaseCount; ++i) {
      const kvbench::BenchCase& c = kvbench::kCases[i];
      const std::string name = kvbench::row_label(c, set);
      double ns[kPeerCount];
      for (int p = 0; p < kPeerCount; ++p) ns[p] = reporter.median(name + "/" + kPeers[p]);
      const double kv = ns[0] > 0 ? ns[0] : 1e-9;
      std::string marks;
      // The targets are judged on the realistic values only.
      if (set == ValueSet::kRealistic) {
        for (const char* measure : kMeasures) {
          const double value = measure_of(measure, ns);
          for (const kvbench::Target* t : kvbench::targets_for(g_state->targets, measure, name)) {
            if (value >= 0 && kvbench::target_met(*t, value)) continue;
            marks += marks.empty() ? "" : " ";
            marks += t->name;
            misses.push_back(name + " " + t->name);
          }
        }
        if (marks.empty()) marks = "met";
      }
      const std::string width = kvbench::row_width(c);
      std::printf("%-9s %-6s %8.1f %8.1f %8.1f %8.1f %7.1f %7.1f | %6.1f %6.1f %6.1f %6.2f %6.2f | %s\n",
                  c.format, width.c_str(), ns[0], ns[1], ns[2], ns[3], ns[4], ns[5], ns[1] / kv,
                  ns[2] / kv, ns[3] / kv, ns[4] > 0 ? kv / ns[4] : 0.0,
                  ns[5] > 0 ? kv / ns[5] : 0.0, marks.c_str());
    }
    std::printf("\n");
  }
  std::printf("ns per value (CPU time, median of the repetitions); width/decimals for HUNDFDT;\n"
              "phys: the physical floor (HUNDFDD only). Targets: bench/targets.json, judged on\n"
              "the values 1900-2100.\n");
  if (misses.empty()) {
    std::printf("Every target of this table met.\n");
  } else {
    std::printf("Targets missed:");
    for (const std::string& m : misses) std::printf(" %s;", m.c_str());
    std::printf("\n");
  }
}

// "ROW PEER NS" for every row (ROW with "/full" for the whole range) and
// peer: the medians make bench collects; a peer not timed is left out.
bool write_medians(const TableReporter& reporter, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  for (ValueSet set : kvbench::kValueSets) {
    for (int i = 0; i < kvbench::kCaseCount; ++i) {
      const std::string name = kvbench::row_label(kvbench::kCases[i], set);
      for (const char* peer : kPeers) {
        const double ns = reporter.median(name + "/" + peer);
        if (ns > 0) std::fprintf(file, "%s %s %.2f\n", name.c_str(), peer, ns);
      }
    }
  }
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool samples_only = false;
  std::string medians_path;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "usage: kestrvol-bench [--samples] [--medians FILE] [benchmark options]\n"
          "Times every format of the module at its shortest and longest layout\n"
          "against strftime, {fmt}, ICU and the floor, and prints one table.\n"
          "  --samples        print each row's texts for one date and stop\n"
          "  --medians FILE   also write \"ROW PEER NS\" for every row and peer\n"
          "Google Benchmark's options (--benchmark_filter, --benchmark_repetitions,\n"
          "--benchmark_min_time, ...) are passed on. The hu_HU locale is used when\n"
          "setlocale finds it (make bench builds it under build/bench/locale and\n"
          "sets LOCPATH); otherwise strftime and {fmt} run in the C locale.\n");
      return 0;
    }
    if (std::strcmp(argv[i], "--samples") == 0) {
      samples_only = true;
      continue;
    }
    if (std::strcmp(argv[i], "--medians") == 0 && i + 1 < argc) {
      medians_path = argv[++i];
      continue;
    }
    args.push_back(argv[i]);
  }
  State state;
  g_state = &state;
  std::string error;
  kvbench::LoadOptions options;
  options.messages_path = kvbench::bundled_messages();
  if (!kvbench::load_module(options, &state.module, &error)) {
    std::fprintf(stderr, "kestrvol-bench: %s\n", error.c_str());
    return 1;
  }
  if (!kvbench::load_targets(kvbench::targets_path(), &state.targets, &error)) {
    std::fprintf(stderr, "kestrvol-bench: %s\n", error.c_str());
    return 1;
  }
  state.locales = kvbench::set_up_locales();
  for (ValueSet set : kvbench::kValueSets) {
    state.days[static_cast<int>(set)] = kvbench::day_values(set, kValueCount);
    state.seconds[static_cast<int>(set)] = kvbench::second_values(set, kValueCount);
  }
  {
    // The language's date separator: the last byte of the numeric date.
    uint8_t text[16];
    state.module.format(kv::kHundfdd, 11, 0, 16238.0, text);
    state.separator = text[10];
  }

  std::printf("kestrvol-bench: %s, %d cores; module %s\n", cpu_model().c_str(),
              benchmark::CPUInfo::Get().num_cpus, kvhost::default_module_path().c_str());
  std::printf("strftime locale: %s; {fmt} locale: %s; ICU locale: hu\n",
              state.locales.strftime_hungarian ? "hu_HU.UTF-8" : "C (hu_HU not available)",
              state.locales.fmt_hungarian ? "hu_HU.UTF-8" : "classic (hu_HU not available)");
  std::printf("values: %d day counts spread over 1900-01-01..2100-12-31, and over the whole\n"
              "range %.0f..%.0f (1582-01-08..20000-12-26) beside them; as many second counts\n"
              "on the same days\n\n",
              kValueCount, kv::kFirstDay, kv::kLastDay);
  print_samples();
  if (samples_only) return 0;

  for (ValueSet set : kvbench::kValueSets) {
    for (int i = 0; i < kvbench::kCaseCount; ++i) {
      const Job job{&kvbench::kCases[i], set};
      const std::string name = kvbench::row_label(*job.c, set);
      benchmark::RegisterBenchmark((name + "/kestrvol").c_str(), bench_kestrvol, job);
      benchmark::RegisterBenchmark((name + "/strftime").c_str(), bench_strftime, job);
      benchmark::RegisterBenchmark((name + "/fmt").c_str(), bench_fmt, job);
      benchmark::RegisterBenchmark((name + "/icu").c_str(), bench_icu, job);
      benchmark::RegisterBenchmark((name + "/floor").c_str(), bench_floor, job);
      if (phys_floor_agrees(job)) {
        benchmark::RegisterBenchmark((name + "/phys_floor").c_str(), bench_phys_floor, job);
      }
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
  TableReporter reporter;
  std::fflush(stdout);
  std::fprintf(stderr, "running the benchmarks (one line per repetition):\n");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_table(reporter);
  if (!medians_path.empty() && !write_medians(reporter, medians_path)) {
    std::fprintf(stderr, "kestrvol-bench: cannot write %s\n", medians_path.c_str());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
