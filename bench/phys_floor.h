// The physical floor of a row: a plain routine, for the benchmarks only,
// that writes the bytes the module writes for the row's values with a
// 32-bit date split of its own (host/calendar.h) and nothing else: no host
// call, no frame, no language data but the one separator byte. It shows
// how far a format is from what the hardware allows. The numeric date rows
// have one; kestrvol-bench checks its bytes against the module's on every
// value before it times it.
#ifndef KESTRVOL_BENCH_PHYS_FLOOR_H
#define KESTRVOL_BENCH_PHYS_FLOOR_H

#include <cstdint>

#include "bench/cases.h"

namespace kvbench {

// Whether the row has a plain routine.
bool has_phys_floor(const BenchCase& c);

// Writes the row's c.width bytes for the day count into out; separator is
// the language's date separator (the last byte of the module's numeric
// date).
void phys_floor_text(const BenchCase& c, uint8_t separator, double day, uint8_t* out);

}  // namespace kvbench

#endif
