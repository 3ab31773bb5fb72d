// The module on a host (host/module_on_host.h).
#include "host/module_on_host.h"

namespace kvhost {

// Brings a module up in stages: load, start on a host, ask for the catalogue; a failed stage ends
// the sequence with its reason. The free functions work on a caller's own Module and Host, while
// ModuleOnHost owns both and puts the module path before the reasons. The catalogue is stored
// before it is checked, so use it only after a true answer.
bool ask_catalogue(const Module& module, Catalogue* out, std::string* error) {
  out->formats = module.catalogue();
  out->routines = module.routine_list();
  if (out->formats == nullptr || out->formats->count != kv::kFormatCount ||
      out->formats->descriptors == nullptr || out->routines == nullptr) {
    *error = "the module gave no catalogue of nine formats";
    return false;
  }
  return true;
}

bool start_module(Module& module, Host& host, Catalogue* out, std::string* error) {
  // start() has activated the host, so the catalogue calls can follow directly.
  if (module.start(host, error) == nullptr) return false;
  return ask_catalogue(module, out, error);
}

kv::WorkArea* work_area(Host& host, int environment) {
  kv::HostTaskEnvironment* e = host.environment(environment);
  if (e == nullptr || e->module_slot == nullptr) return nullptr;
  return static_cast<kv::WorkArea*>(e->module_slot->words[kv::kWorkAreaWord]);
}

uint32_t format_call(kv::LayoutRoutine routine, int32_t width, int32_t decimals, double value,
                     uint8_t* field) {
  kv::FormatRequest request = {};
  request.width = width;
  request.decimals = decimals;
  // Points at this function's own parameter, so the pointer is good only during the call.
  request.value = &value;
  request.output = field;
  request.output_size = width;
  return routine(&request);
}

bool ModuleOnHost::open(const std::string& module_path, std::string* error) {
  module_path_ = module_path.empty() ? default_module_path() : module_path;
  if (!module_.load(module_path_, error)) return false;
  std::string reason;
  image_ = module_.start(host_, &reason);
  if (image_ == nullptr) {
    *error = module_path_ + ": " + reason;
    return false;
  }
  return true;
}

bool ModuleOnHost::ask_catalogue(std::string* error) {
  std::string reason;
  // Another host may have been activated since open().
  host_.activate();
  if (!kvhost::ask_catalogue(module_, &catalogue_, &reason)) {
    *error = module_path_ + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace kvhost
