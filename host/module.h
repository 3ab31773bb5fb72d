// The module loaded from its file (through the platform code of
// host/platform.h), its handler reached through the image information, and
// where this build's module file lies.
#ifndef KESTRVOL_HOST_MODULE_H
#define KESTRVOL_HOST_MODULE_H

#include <string>

#include "host/host.h"
#include "contract/host_abi.h"

namespace kvhost {

class Module {
 public:
  Module() = default;
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // Loads the library (dlopen on Linux, LoadLibrary on Windows) and finds
  // mcn_main. On failure returns false with a one-line reason.
  bool load(const std::string& path, std::string* error);
  // Calls mcn_main with the host's context and follows the image
  // information to the module descriptor and its handler.
  // Returns null when the block is not a valid image information block
  // (tag, magic, module list, handler); the second form says why.
  kv::ImageInformation* start(Host& host);
  kv::ImageInformation* start(Host& host, std::string* error);

  kv::McnMainFn mcn_main() const { return mcn_main_; }
  kv::ImageInformation* image() const { return image_; }
  kv::ModuleHandler handler() const { return handler_; }

  // Handler calls, typed.
  kv::FormatCatalogue* catalogue() const;
  kv::RoutineList* routine_list() const;

 private:
  void* library_ = nullptr;
  kv::McnMainFn mcn_main_ = nullptr;
  kv::ImageInformation* image_ = nullptr;
  kv::ModuleHandler handler_ = nullptr;
};

// The module file of this build: next to the running program's folder's
// parent (build/<kind>/kestrvol.so or kestrvol.dll), overridable with the
// environment variable KESTRVOL_MODULE.
std::string default_module_path();

}  // namespace kvhost

#endif
