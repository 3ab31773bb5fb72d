// The guarded layout call: one call into a field with guard bytes on both
// sides, and the properties every call must keep whatever the value, the
// width and the language data: no byte written outside the field,
// result_length the width (0 for widths below 1), a status the module
// documents, the value bitwise untouched. With it, the bounds of the name
// text. The case runner, the test programs, the fuzz targets and the
// benchmarks' output dump check calls with it.
#ifndef KESTRVOL_HOST_GUARDED_CALL_H
#define KESTRVOL_HOST_GUARDED_CALL_H

#include <cstdint>
#include <string>

#include "contract/work_area.h"
#include "contract/host_abi.h"

namespace kvhost {

constexpr int kGuardBytes = 32;
constexpr uint8_t kGuardByte = 0xA5;
constexpr uint8_t kFieldFill = 0x5A;  // the field's bytes before the call
// result_length before the call: a routine that does not set it is caught
// at every width, 0 and below included.
constexpr int32_t kUnsetLength = -7;

struct GuardedCall {
  uint32_t status = 0;
  int32_t result_length = 0;
  std::string field;         // the field after the call: max(width, 0) bytes
  uint64_t value_bits = 0;   // the value after the call
  int written_before = 0;    // how far before the field a write reached (0: none)
  int written_past = 0;      // how far past it
  // Every property the call broke, in words, joined by "; "; empty when it
  // kept them all.
  std::string fault;
};

// A status the module documents: ok, out of range, split failed, not served.
bool documented_status(uint32_t status);

// A number in hexadecimal, as the fault lines show bits and statuses.
std::string hex(uint64_t v);

// One call; the field lies in a buffer exactly as large as the field and
// its guards, so that a sanitizer also sees a write past them.
GuardedCall guarded_call(kv::LayoutRoutine routine, int32_t width, int32_t decimals,
                         uint64_t value_bits);
GuardedCall guarded_call(kv::LayoutRoutine routine, int32_t width, int32_t decimals,
                         double value);

// Empty when every name index entry 0 to 44 of the area lies inside the
// name text and its name ends inside it; else what lies outside.
std::string name_text_fault(const kv::WorkArea* area);

}  // namespace kvhost

#endif
