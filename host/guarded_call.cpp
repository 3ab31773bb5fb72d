// The guarded layout call (host/guarded_call.h).
#include "host/guarded_call.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "host/double_bits.h"
namespace kvhost {
namespace {

// Calls a layout routine on a field set between guard bytes and reports in words what the call
// broke. The guards, the result length, the status and the value's bits are checked in turn after
// the call, and each broken property adds its part to one fault string, so a single call can
// report several. The separate check of a work area's name index stops at the first bad entry
// instead.
void add(std::string* fault, const std::string& part) {
  *fault += (fault->empty() ? "" : "; ") + part;
}

}  // namespace

std::string hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(v));
  return text;
}

bool documented_status(uint32_t status) {
  return status == kv::kStatusOk || status == kv::kStatusOutOfRange ||
         status == kv::kStatusSplitFailed || status == kv::kStatusNotServed;
}

GuardedCall guarded_call(kv::LayoutRoutine routine, int32_t width, int32_t decimals,
                         uint64_t value_bits) {
  // One buffer per thread for every call (the fuzz targets make many),
  // sized to exactly the field and its guards.
  thread_local std::vector<uint8_t> buffer;
  const int32_t room = width > 0 ? width : 0;
  // Width 10 gives 32 + 10 + 32 = 74 bytes. Without the request to shrink, a block left by a wider
  // call could hide a write past the guards from a sanitizer.
  buffer.assign(kGuardBytes + static_cast<size_t>(room) + kGuardBytes, kGuardByte);
  buffer.shrink_to_fit();
  uint8_t* field = buffer.data() + kGuardBytes;
  std::memset(field, kFieldFill, static_cast<size_t>(room));
  double value = double_of(value_bits);
  kv::FormatRequest request{};
  request.width = width;
  request.decimals = decimals;
  request.value = &value;
  request.output = field;
  request.output_size = width;
  request.result_length = kUnsetLength;

  GuardedCall c;
  c.status = routine(&request);
  c.result_length = request.result_length;
  c.field.assign(reinterpret_cast<const char*>(field), static_cast<size_t>(room));
  c.value_bits = bits_of(value);

  // memcmp first, not byte loops: the checks stay cheap under coverage
  // instrumentation, and the loops run only to say how far a write went.
  static const std::vector<uint8_t> guard(kGuardBytes, kGuardByte);
  if (std::memcmp(buffer.data(), guard.data(), kGuardBytes) != 0) {
    int i = 0;
    while (buffer[static_cast<size_t>(i)] == kGuardByte) ++i;
    // The first changed byte is the farthest one reached: at index 30 the write began 32 - 30 = 2
    // bytes before the field.
    c.written_before = kGuardBytes - i;
    add(&c.fault, "wrote " + std::to_string(c.written_before) + " bytes before the field");
  }
  if (std::memcmp(field + room, guard.data(), kGuardBytes) != 0) {
    // Searched from the far end: a last changed byte at index 3 means 4 bytes past.
    int i = kGuardBytes - 1;
    while (field[room + i] == kGuardByte) --i;
    c.written_past = i + 1;
    add(&c.fault, "wrote " + std::to_string(c.written_past) + " bytes past the field");
  }
  if (c.result_length != room) add(&c.fault, "result_length " + std::to_string(c.result_length));
  if (!documented_status(c.status)) add(&c.fault, "status " + hex(c.status));
  // Bits are compared because a NaN never equals itself and -0.0 equals 0.0.
  if (c.value_bits != value_bits) add(&c.fault, "value changed to bits:" + hex(c.value_bits));
  return c;
}

GuardedCall guarded_call(kv::LayoutRoutine routine, int32_t width, int32_t decimals,
                         double value) {
  return guarded_call(routine, width, decimals, bits_of(value));
}

std::string name_text_fault(const kv::WorkArea* area) {
  const uint8_t* begin = area->name_text;
  const uint8_t* end = begin + kv::kNameTextSize;
  for (int k = 0; k < kv::kNameCount; ++k) {
    const uint8_t* p = area->name_index[k];
    if (p < begin || p >= end)
      return "name index entry " + std::to_string(k) + " lies outside the name text";
    // The length byte is read only once p is known to lie inside. A name may stop exactly at end,
    // as length 5 at end - 6 does.
    if (p + 1 + p[0] > end)
      return "name " + std::to_string(k) + " (length " + std::to_string(p[0]) +
             ") ends past the name text";
  }
  return "";
}

}  // namespace kvhost
