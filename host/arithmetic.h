// Floor division and the floor-mod remainder, on integers and on doubles:
// the calendar counts in whole eras with them, and the host's time services
// split day and second counts with them. Inline, since the services run them
// on every value.
#ifndef KESTRVOL_HOST_ARITHMETIC_H
#define KESTRVOL_HOST_ARITHMETIC_H

#include <cmath>
#include <cstdint>

namespace kvhost {

// a / b rounded towards minus infinity.
inline int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// floor, without the library call for the values the layouts hand over.
// Below 2^52 a double converts to a 64-bit integer exactly. A result other
// than zero has the sign of x anyway, and a zero takes it from x, as floor
// gives -0.0 for -0.0 and +0.0 for 0 <= x < 1.
inline double whole_floor(double x) {
  if (!(std::fabs(x) < 4503599627370496.0)) return std::floor(x);
  const double t = static_cast<double>(static_cast<int64_t>(x));
  return std::copysign(t > x ? t - 1.0 : t, x);
}

// s mod m with the sign of m (floor division), m a whole number of 1 or
// more. For 0 <= s < 2^52 the whole part's integer remainder plus the
// fraction is fmod's result exactly (the sum is at most s, so it needs no
// bit that s lacks); other values go through fmod, which is exact too; only
// adding m to a tiny negative remainder can round up to m itself, which is
// kept just below m so that the result stays in [0, m).
inline double floor_mod(double s, double m) {
  if (s >= 0.0 && s < 4503599627370496.0) {
    const int64_t whole = static_cast<int64_t>(s);
    const double fraction = s - static_cast<double>(whole);
    return static_cast<double>(whole % static_cast<int64_t>(m)) + fraction + 0.0;
  }
  double r = std::fmod(s, m);
  if (r < 0) {
    r += m;
    if (r >= m) r = std::nextafter(m, 0.0);
  }
  return r + 0.0;  // no negative zero
}

}  // namespace kvhost

#endif
