// What the targets share: the module, the guarded layout call and the name
// text check.
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz/targets.h"

namespace kvfuzz {

namespace {

constexpr int kGuardBytes = 32;
constexpr uint8_t kGuardByte = 0xA5;
constexpr uint8_t kFieldFill = 0x5A;

std::string hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(v));
  return text;
}

bool documented_status(uint32_t status) {
  return status == kv::kStatusOk || status == kv::kStatusOutOfRange ||
         status == kv::kStatusSplitFailed || status == kv::kStatusNotServed;
}

}  // namespace

kvhost::Module& module() {
  static kvhost::Module m;
  return m;
}

bool load_module(std::string* error) {
  static bool loaded = false;
  static std::string reason;
  if (!loaded && reason.empty()) {
    loaded = module().load(kvhost::default_module_path(), &reason);
    if (!loaded && reason.empty()) reason = "the module did not load";
  }
  if (!loaded) *error = reason;
  return loaded;
}

kv::WorkArea* work_area(kvhost::Host& host, int environment) {
  kv::HostTaskEnvironment* e = host.environment(environment);
  if (!e || !e->module_slot) return nullptr;
  return static_cast<kv::WorkArea*>(e->module_slot->words[kv::kWorkAreaWord]);
}

std::string guarded_call(kv::LayoutRoutine routine, int32_t width, int32_t decimals,
                         uint64_t value_bits) {
  // One buffer for every call (the calls are many): its size is exactly
  // the field and the guards, so that ASan also sees a write past them.
  static std::vector<uint8_t> buffer;
  const int32_t room = width > 0 ? width : 0;
  buffer.assign(kGuardBytes + room + kGuardBytes, kGuardByte);
  buffer.shrink_to_fit();
  uint8_t* field = buffer.data() + kGuardBytes;
  std::memset(field, kFieldFill, room);
  double value;
  std::memcpy(&value, &value_bits, sizeof value);
  kv::FormatRequest request{};
  request.width = width;
  request.decimals = decimals;
  request.value = &value;
  request.output = field;
  request.output_size = width;
  const uint32_t status = routine(&request);

  // memcmp, not byte loops: the checks stay cheap under coverage
  // instrumentation, and the byte loops run only to say how far a write went.
  static const std::vector<uint8_t> guard(kGuardBytes, kGuardByte);
  std::string fault;
  if (std::memcmp(buffer.data(), guard.data(), kGuardBytes) != 0) {
    int i = 0;
    while (buffer[i] == kGuardByte) ++i;
    fault = "wrote " + std::to_string(kGuardBytes - i) + " bytes before the field";
  } else if (std::memcmp(field + room, guard.data(), kGuardBytes) != 0) {
    int i = kGuardBytes - 1;
    while (field[room + i] == kGuardByte) --i;
    fault = "wrote " + std::to_string(i + 1) + " bytes past the field";
  }
  uint64_t after;
  std::memcpy(&after, &value, sizeof after);
  if (!fault.empty()) {
  } else if (request.result_length != room) {
    fault = "result_length " + std::to_string(request.result_length);
  } else if (!documented_status(status)) {
    fault = "status " + hex(status);
  } else if (after != value_bits) {
    fault = "value changed to bits:" + hex(after);
  } else {
    return fault;
  }
  return "width " + std::to_string(width) + " decimals " + std::to_string(decimals) +
         " value bits:" + hex(value_bits) + ": " + fault;
}

std::string check_name_text(const kv::WorkArea* area) {
  const uint8_t* begin = area->name_text;
  const uint8_t* end = begin + kv::kNameTextSize;
  for (int k = 0; k < kv::kNameCount; ++k) {
    const uint8_t* p = area->name_index[k];
    if (p < begin || p >= end)
      return "name index entry " + std::to_string(k) + " lies outside the name text";
    if (p + 1 + p[0] > end)
      return "name " + std::to_string(k) + " (length " + std::to_string(p[0]) +
             ") ends past the name text";
  }
  return "";
}

}  // namespace kvfuzz
