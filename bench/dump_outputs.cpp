// kestrvol-dump: calls every format's routine over a grid of widths,
// decimals and values and writes one line per call: the field bytes, the
// status and the result length. Two dumps of two builds are equal exactly
// when the builds give the same bytes on the grid, which is how a change
// made for speed is checked to change no output.
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "bench/support.h"
#include "contract/formats.h"
#include "host/double_bits.h"
#include "host/format_names.h"
#include "host/guarded_call.h"
#include "contract/date_range.h"

namespace {

// The ranges named here are repeated by hand from the loops in main and have to be changed
// together with them.
const char kUsage[] =
    "usage: kestrvol-dump [--module PATH] [--full] OUTPUT\n"
    "Calls every format of the module for widths 0 to 45, the decimals -1 to 8\n"
    "(date and time) and a fixed set of values, with the bundled data\n"
    "(languages 13 and 0, single- and double-byte) and the test data\n"
    "tests/data/frame.msg. Writes to OUTPUT one line per format, width and\n"
    "decimals with a hash of all its calls (field bytes, status, result\n"
    "length, guard bytes, value), or with --full one line per call; prints the\n"
    "count of calls and a hash of everything.\n";

// One way of loading the module. The name begins every output line, so it must differ between
// configurations for their lines to be told apart.
struct Configuration {
  const char* name;
  std::string messages;
  int16_t highest_language;
  bool double_byte;
};

// The order of the values is part of the result, since the hashes run over the lines in sequence.
std::vector<double> day_values() {
  std::vector<double> values = kvbench::date_spread(800);
  // Edges of the date range with half a day to either side, then negative fractions, where cutting
  // off and rounding down part ways (-0.5 gives 0 or -1), and values that are no date at all, such
  // as infinities and NaN.
  const double extra[] = {
      kv::kFirstDay, kv::kFirstDay - 0.5, kv::kFirstDay + 0.5, kv::kLastDay, kv::kLastDay + 0.5,
      kv::kLastDay - 0.5, 0.0, -0.5, -0.99,
      -1.0, -1.5, 2.5, 2.9, 3.0, 7.0, 10.0, -4.0, -7.0, 16237.0, 18601.0, 14610.0, 14975.0,
      -36159.0, -700000.0, 7000000.0, 1e300, -1e300,
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(), kvhost::double_of(kvhost::Host::kMissingValueBits),
      kvhost::double_of(0x8000000000000000ull)};
  for (double v : extra) values.push_back(v);
  // Every day of 2004 and of 2010: all months, days and weekdays.
  for (int d = 16071; d < 16071 + 366; ++d) values.push_back(d);
  // 18263 is 1 January 2010. The quarter day puts a fraction on every date of the year, where the
  // loop for 2004 uses whole days.
  for (int d = 18263; d < 18263 + 365; ++d) values.push_back(d + 0.25);
  return values;
}

std::vector<double> second_values() {
  std::vector<double> values = kvbench::datetime_spread(600);
  const double day = 16237.0 * 86400.0;  // 16 June 2004
  // Many of these lie next to a rounding step. To two decimals 30659.996 (08:30:59.996) would
  // round up to a full minute while 30659.994 stays at 59.99; 86399.6 to whole seconds would reach
  // the next day.
  const double times[] = {0.0, 30605.25, 86399.6, 86399.9996, 36959.7, 39599.7, 30659.996,
                          30659.994, 30605.96, 30645.0, 30659.6, 31500.0, 32399.7, 43200.0,
                          59.5, 3599.5, 0.004, 0.0049, 0.0051, 45296.123456789};
  for (double t : times) {
    values.push_back(day + t);
    // The time still counts forward from midnight of a day before the epoch: -16237 days plus
    // 30605.25 is 08:30:05.25 on day -16237, though plain truncation of the quotient would give
    // -16236.
    values.push_back(-day + t);
  }
  // Both ends of the range are met from both sides: the last day's final second and the first
  // second after it, the first day's midnight and the second before it.
  const double extra[] = {-1.0, -0.5, 0.0, kv::kFirstDay * 86400.0, kv::kLastDay * 86400.0 + 86399.9,
                          (kv::kLastDay + 1) * 86400.0, (kv::kFirstDay - 1) * 86400.0 + 86399.0, 1e300,
                          std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  for (double v : extra) values.push_back(v);
  return values;
}

// Keeps two running hashes, one over the whole dump and one over the current group. The file is
// borrowed: main opens and closes it. The first two members are filled by position there, so their
// order matters.
struct Output {
  std::FILE* file;
  bool full;
  uint64_t hash = 1469598103934665603ull;
  uint64_t group_hash = 1469598103934665603ull;
  long calls = 0;
  long group_calls = 0;

  // Hashes the line in both forms of output, so the total printed at the end is the same with and
  // without --full.
  void write(const std::string& line) {
    if (full) std::fwrite(line.data(), 1, line.size(), file);
    for (unsigned char c : line) {
      // Xor before multiply makes the result depend on byte order; the unsigned product wraps
      // modulo 2^64 by definition.
      hash = (hash ^ c) * 1099511628211ull;
      group_hash = (group_hash ^ c) * 1099511628211ull;
    }
    ++calls;
    ++group_calls;
  }

  // Ends a group of calls: its line in the short form.
  void end_group(const char* configuration, int format, int32_t width, int32_t decimals) {
    // With --full no summary is written, but the group's hash and count are still reset below.
    if (!full)
      std::fprintf(file, "%s %s %d %d: %ld calls, %016llx\n", configuration,
                   kvhost::format_name(format), width, decimals, group_calls,
                   static_cast<unsigned long long>(group_hash));
    // The same start value as in the initializer, so a group's hash depends on its own lines
    // alone.
    group_hash = 1469598103934665603ull;
    group_calls = 0;
  }
};

// Keeps each call on one line of plain ASCII: byte 0x0a becomes \x0a.
std::string escaped(const uint8_t* bytes, int count) {
  std::string text;
  char hex[8];
  for (int i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    // The backslash is escaped too, as \x5c, so a literal one in the field cannot be mistaken for
    // the start of an escape.
    if (b >= 0x20 && b < 0x7f && b != '\\') {
      text += static_cast<char>(b);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      text += hex;
    }
  }
  return text;
}

// The value goes out as its bits, which tells apart NaNs and signed zeros that decimal text could
// merge. GUARD and VALUE appear only when the call wrote outside its field or changed its input.
void dump_call(Output& out, const char* configuration, int format, kv::LayoutRoutine routine,
               int32_t width, int32_t decimals, double value) {
  const kvhost::GuardedCall call = kvhost::guarded_call(routine, width, decimals, value);
  const bool guards = call.written_before == 0 && call.written_past == 0;
  char head[160];
  std::snprintf(head, sizeof head, "%s %s %d %d %016llx %08x %d%s%s [", configuration,
                kvhost::format_name(format), width, decimals,
                static_cast<unsigned long long>(kvhost::bits_of(value)), call.status, call.result_length,
                guards ? "" : " GUARD", call.value_bits == kvhost::bits_of(value) ? "" : " VALUE");
  out.write(std::string(head) +
            escaped(reinterpret_cast<const uint8_t*>(call.field.data()),
                    static_cast<int>(call.field.size())) +
            "]\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string module_path;
  std::string output_path;
  bool full = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--full") {
      full = true;
    } else if (arg == "--module" && i + 1 < argc) {
      module_path = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && output_path.empty()) {
      output_path = arg;
    } else {
      // Also reached by a second OUTPUT and by --module as the last argument, which has no path
      // after it.
      std::fprintf(stderr, "kestrvol-dump: unexpected argument %s (see --help)\n", arg.c_str());
      return 2;
    }
  }
  if (output_path.empty()) {
    std::fputs("kestrvol-dump: no OUTPUT given (see --help)\n", stderr);
    return 2;
  }
  // Opening truncates an existing file before any module is loaded, so a failed load leaves no
  // earlier dump behind. Binary mode keeps line ends the same on every platform.
  Output out{std::fopen(output_path.c_str(), "wb"), full};
  if (!out.file) {
    std::fprintf(stderr, "kestrvol-dump: cannot write %s\n", output_path.c_str());
    return 1;
  }
  const std::string root = KV_SOURCE_ROOT;
  // hu2 differs from hu only in the double-byte setting and en only in the language, so a
  // difference between builds in just one of them points to that setting.
  const Configuration configurations[] = {
      {"hu", kvbench::bundled_messages(), 13, false},
      {"hu2", kvbench::bundled_messages(), 13, true},
      {"en", kvbench::bundled_messages(), 0, false},
      {"frame", root + "/tests/data/frame.msg", 13, false},
  };
  const std::vector<double> days = day_values();
  const std::vector<double> seconds = second_values();
  for (const Configuration& c : configurations) {
    // Loaded afresh for each configuration, so no host setting carries over from the one before.
    kvhost::ModuleOnHost loaded;
    std::string error;
    kvbench::LoadOptions options;
    options.module_path = module_path;
    options.messages_path = c.messages;
    options.highest_language = c.highest_language;
    options.double_byte = c.double_byte;
    if (!kvbench::load_module(options, &loaded, &error)) {
      std::fprintf(stderr, "kestrvol-dump: %s\n", error.c_str());
      return 1;
    }
    for (int format = 0; format < kv::kFormatCount; ++format) {
      kv::LayoutRoutine routine = loaded.routine(format);
      if (!routine) continue;
      for (int32_t width = 0; width <= 45; ++width) {
        // Only this format is run over the decimals, and on second counts; the others get day
        // counts and 0 decimals.
        if (format == kv::kHundfdt) {
          for (int32_t decimals = -1; decimals <= 8; ++decimals) {
            for (double v : seconds) dump_call(out, c.name, format, routine, width, decimals, v);
            out.end_group(c.name, format, width, decimals);
          }
        } else {
          for (double v : days) dump_call(out, c.name, format, routine, width, 0, v);
          out.end_group(c.name, format, width, 0);
        }
      }
    }
    // The split failure, once per format and width.
    loaded.host().set_split_fails(true);
    // This pass has to come last: the failure switch is not turned back and ends with the loaded
    // host at the close of the iteration.
    for (int format = 0; format < kv::kFormatCount; ++format) {
      kv::LayoutRoutine routine = loaded.routine(format);
      if (!routine) continue;
      for (int32_t width = 0; width <= 45; ++width)
        dump_call(out, c.name, format, routine, width, 2, format == kv::kHundfdt ? 1.4e9 : 16237.0);
      // The grid never uses width -1, so it marks this group, which gathers all 46 widths of the
      // format, as the failure pass.
      out.end_group(c.name, format, -1, 2);
    }
  }
  std::fclose(out.file);
  // Comparable only between dumps made with the same grid, value order and line layout, as a
  // change to any of these alters the hash too.
  std::printf("%ld calls, hash %016llx\n", out.calls, static_cast<unsigned long long>(out.hash));
  return 0;
}
