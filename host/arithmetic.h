// Floor division and the floor-mod remainder, on integers and on doubles:
// the calendar counts in whole eras with them, and the host's time services
// split day and second counts with them. Inline, since the services run them
// on every value.
#ifndef KESTRVOL_HOST_ARITHMETIC_H
#define KESTRVOL_HOST_ARITHMETIC_H

#include <cmath>
#include <cstdint>

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvhost {

// |x| and the sign transfer as the compiler's own operations (a mask in an
// SSE register): MinGW's math.h defines fabs as x87 code, which moves the
// value through memory twice.
inline double abs_of(double x) { return __builtin_fabs(x); }
inline double with_sign_of(double magnitude, double sign) {
  return __builtin_copysign(magnitude, sign);
}

// a / b rounded towards minus infinity.
inline int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// floor, without the library call for the values the layouts hand over.
// Below 2^31 the truncation goes through a 32-bit integer (one conversion
// instruction on both builds; the 32-bit build has no 64-bit one and would
// change the x87 control word for it); below 2^52 through a 64-bit integer;
// both are exact there. A result other than zero has the sign of x anyway,
// and a zero takes it from x, as floor gives -0.0 for -0.0 and +0.0 for
// 0 <= x < 1.
inline double whole_floor(double x) {
  const double magnitude = abs_of(x);
  double t;
  if (magnitude < 2147483648.0) {
    t = static_cast<double>(static_cast<int32_t>(x));
  } else if (magnitude < 4503599627370496.0) {
    t = static_cast<double>(static_cast<int64_t>(x));
  } else {
    return std::floor(x);
  }
  return with_sign_of(t > x ? t - 1.0 : t, x);
}

// x cut toward zero to a whole number (trunc), by the same conversions as
// whole_floor; a zero keeps the sign of x, as trunc gives -0.0 for
// -1 < x <= -0.0. Magnitudes from 2^52 on, infinities and not-a-numbers are
// whole already and come back as they are.
//
// The 64-bit build cuts every magnitude below 2^63 with one 64-bit
// conversion, which answers INT64_MIN for everything else (those values,
// and -2^63 itself, are whole); the cut is +0.0 or has the sign of x, so
// the sign bit of x put into it gives trunc's zero.
inline double whole_trunc(double x) {
#if defined(__x86_64__) && defined(__SSE2__)
  const __m128d v = _mm_set_sd(x);
  const int64_t t = _mm_cvttsd_si64(v);
  if (__builtin_expect(t == INT64_MIN, 0)) return x;
  const __m128d sign = _mm_and_pd(v, _mm_castsi128_pd(_mm_cvtsi64_si128(INT64_MIN)));
  return _mm_cvtsd_f64(_mm_or_pd(_mm_cvtsi64_sd(_mm_setzero_pd(), t), sign));
#else
  const double magnitude = abs_of(x);
  if (magnitude < 2147483648.0) {
    return with_sign_of(static_cast<double>(static_cast<int32_t>(x)), x);
  }
  if (magnitude < 4503599627370496.0) {
    return with_sign_of(static_cast<double>(static_cast<int64_t>(x)), x);
  }
  return x;
#endif
}

// s mod m with the sign of m (floor division), m a whole number from 1 to
// 2^31 - 1. For 0 <= s < 2^52 the whole part's integer remainder plus the
// fraction is fmod's result exactly (the sum is at most s, so it needs no
// bit that s lacks); below 2^31 the remainder is taken in 32 bits, which
// the 32-bit build divides in one instruction instead of a library call.
// Other values go through fmod, which is exact too; only adding m to a tiny
// negative remainder can round up to m itself, which is kept just below m
// so that the result stays in [0, m).
inline double floor_mod(double s, double m) {
  if (s >= 0.0 && s < 2147483648.0) {
    const uint32_t whole = static_cast<uint32_t>(static_cast<int32_t>(s));
    const double fraction = s - static_cast<double>(static_cast<int32_t>(whole));
    const uint32_t rest = whole % static_cast<uint32_t>(static_cast<int32_t>(m));
    return static_cast<double>(static_cast<int32_t>(rest)) + fraction + 0.0;
  }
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
