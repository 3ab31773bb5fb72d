// What a user would pick instead of the module: strftime, {fmt} and ICU,
// each writing the text that comes closest to a format's layout at a width,
// plus the floor (the host's split of the day count and a copy of w bytes).
#ifndef KESTRVOL_BENCH_PEERS_H
#define KESTRVOL_BENCH_PEERS_H

#include <cstddef>
#include <ctime>
#include <locale>
#include <memory>
#include <string>

#include "bench/cases.h"

namespace kvbench {

// The hu_HU locale for strftime (LC_TIME) and for {fmt} (a std::locale), or
// the C locale when the system cannot give it. Call once before the peers.
struct PeerLocales {
  bool strftime_hungarian = false;
  bool fmt_hungarian = false;
  std::locale fmt_locale = std::locale::classic();
  std::string strftime_name = "C";
};
PeerLocales set_up_locales();

// A value of the host's calendar as the peers take it: seconds since 1970
// and the fraction of its second.
struct PeerTime {
  std::time_t t;
  double fraction;
};
inline PeerTime peer_time(double value, bool seconds) {
  const double day_shift = 3653.0;  // host day 0 is 1 January 1960
  if (!seconds) return PeerTime{static_cast<std::time_t>((value - day_shift) * 86400.0), 0.0};
  const double whole = __builtin_floor(value);
  return PeerTime{static_cast<std::time_t>(whole - day_shift * 86400.0), value - whole};
}

// strftime with gmtime_r, and snprintf for the seconds' decimals: the
// length written.
size_t strftime_text(const BenchCase& c, double value, char* out, size_t size);
// {fmt} with gmtime_r.
size_t fmt_text(const BenchCase& c, const std::locale& locale, double value, char* out);

// ICU: a SimpleDateFormat of the "hu" locale for the case's pattern,
// proleptic Gregorian in GMT, formatting into a reused UnicodeString.
class IcuPeer {
 public:
  explicit IcuPeer(const BenchCase& c);
  ~IcuPeer();
  bool ok() const;
  // Formats one value; answers the length of the text in UTF-16 units.
  int format(double value);
  std::string utf8() const;  // the last text

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kvbench

#endif
