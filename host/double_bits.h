// A double's 64 bits and back: how the host, the tests, the fuzzers and the
// benchmarks compare values exactly (a NaN's payload, the sign of a zero)
// and write them down.
#ifndef KESTRVOL_HOST_DOUBLE_BITS_H
#define KESTRVOL_HOST_DOUBLE_BITS_H

#include <cstdint>
#include <cstring>

namespace kvhost {

inline uint64_t bits_of(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline double double_of(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace kvhost

#endif
