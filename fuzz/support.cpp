// What the targets share: the module, and the guarded layout call and the
// name text check of host/guarded_call.h in the targets' words.
#include <cstdio>

#include "fuzz/targets.h"
#include "host/guarded_call.h"
#include "host/module_on_host.h"

namespace kvfuzz {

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

std::string guarded_call(kv::LayoutRoutine routine, int32_t width, int32_t decimals,
                         uint64_t value_bits) {
  const kvhost::GuardedCall call = kvhost::guarded_call(routine, width, decimals, value_bits);
  if (call.fault.empty()) return "";
  return "width " + std::to_string(width) + " decimals " + std::to_string(decimals) +
         " value bits:" + kvhost::hex(value_bits) + ": " + call.fault;
}

}  // namespace kvfuzz
