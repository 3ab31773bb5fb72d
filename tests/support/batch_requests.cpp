// Writes a reproducible batch of random requests for `kestrvol batch`:
//
//   batch_requests COUNT [SEED]
//
// Every format, widths 1 to 100, decimals 0 to 8, and values over the whole
// date range and outside it: whole and fractional day counts, second counts
// for the date-and-time format, both limits of the range and their
// neighbours, not-a-numbers and infinities. Values are written with 17
// significant digits, so that every reader gets the same double back.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "contract/formats.h"
#include "host/format_names.h"
#include "contract/date_range.h"

namespace {

using kv::kFirstDay;
using kv::kLastDay;

// SplitMix64: small, fast and the same everywhere.
struct Random {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
};

double day_value(Random& r) {
  switch (r.below(10)) {
    case 0: {
      const double edges[] = {kFirstDay, kLastDay, kFirstDay - 0.5, kLastDay + 0.5,
                              kFirstDay - 1, kLastDay + 1, std::nextafter(kFirstDay, -1e300),
                              std::nextafter(kLastDay, 1e300), 0.0, -0.5};
      return edges[r.below(10)];
    }
    case 1:  // outside the range
      return (r.below(2) ? 1 : -1) * (7e6 + r.unit() * 1e12);
    case 2:  // fractions, also negative ones near day 0
      return (r.unit() - 0.5) * 40.0;
    case 3:  // dates around now
      return 16000.0 + r.below(12000);
    default:
      return std::floor(kFirstDay + r.unit() * (kLastDay - kFirstDay + 1)) +
             (r.below(4) == 0 ? r.unit() : 0.0);
  }
}

double second_value(Random& r) {
  switch (r.below(8)) {
    case 0: {
      // Times near the end of a minute, hour and day, where rounding carries.
      const double day = std::floor(r.unit() * 30000.0) * 86400.0;
      const double ends[] = {86399.6, 86399.9996, 3599.7, 59.996, 59.994, 30605.96, 86399.5};
      return day + ends[r.below(7)];
    }
    case 1:
      return (r.unit() - 0.5) * 1e6;  // around day 0, negative included
    case 2:
      return (r.below(2) ? 1 : -1) * (6e11 + r.unit() * 1e15);  // outside
    default:
      return std::floor(kFirstDay * 86400.0 + r.unit() * (kLastDay - kFirstDay) * 86400.0) +
             std::floor(r.unit() * 1e6) / 1e6;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: batch_requests COUNT [SEED]\n", stderr);
    return 2;
  }
  const long count = std::strtol(argv[1], nullptr, 10);
  Random random{argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 20261220u};
  for (long i = 0; i < count; ++i) {
    const int format = random.below(kv::kFormatCount);
    const int width = 1 + random.below(100);
    const int decimals = random.below(9);
    const int special = random.below(50);
    if (special == 0) {
      const char* const names[] = {"nan", "inf", "-inf", "-nan"};
      std::printf("%s %d %d %s\n", kvhost::format_name(format), width, decimals, names[random.below(4)]);
      continue;
    }
    const double value = format == kv::kHundfdt ? second_value(random) : day_value(random);
    std::printf("%s %d %d %.17g\n", kvhost::format_name(format), width, decimals, value);
  }
  return 0;
}
