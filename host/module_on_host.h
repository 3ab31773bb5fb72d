// The module on a host: loaded from its file, started on a host of its own
// with mcn_main, and its catalogue asked for (handler types 1 and 2), as a
// host does before its first value. The tool's session, the benchmarks, the
// case runner and the test programs start the module with it; the fuzz
// targets, which check each handler call themselves, take work_area() from
// it.
#ifndef KESTRVOL_HOST_MODULE_ON_HOST_H
#define KESTRVOL_HOST_MODULE_ON_HOST_H

#include <cstdint>
#include <string>

#include "contract/work_area.h"
#include "host/host.h"
#include "host/module.h"

namespace kvhost {

// What the two catalogue calls answer.
struct Catalogue {
  kv::FormatCatalogue* formats = nullptr;  // type 1
  kv::RoutineList* routines = nullptr;     // type 2

  const kv::FormatDescriptor& descriptor(int format) const { return formats->descriptors[format]; }
  // The routine of a format (catalogue index 0 to 8).
  kv::LayoutRoutine routine(int format) const { return routines->routines[1 + format]; }
};

// Makes the two catalogue calls in the current task environment of the
// active host. False with a one-line reason when the module answers with no
// catalogue of nine formats or no routine list.
bool ask_catalogue(const Module& module, Catalogue* out, std::string* error);

// Starts a loaded module on a host (mcn_main with the host's context), then
// asks for the catalogue. False with a one-line reason.
bool start_module(Module& module, Host& host, Catalogue* out, std::string* error);

// The WorkArea the module keeps in a task environment's slot, or null.
kv::WorkArea* work_area(Host& host, int environment = 0);

// One layout call, the field getting width bytes; answers the status.
uint32_t format_call(kv::LayoutRoutine routine, int32_t width, int32_t decimals, double value,
                     uint8_t* field);

// The module file loaded and started on a host that it owns. The first
// catalogue call reads the language data of the current task environment,
// so set the host up (messages, language, double-byte) before
// ask_catalogue(); a fresh environment (Host::add_environment) gets a fresh
// WorkArea from the next catalogue call.
class ModuleOnHost {
 public:
  ModuleOnHost() = default;
  ModuleOnHost(const ModuleOnHost&) = delete;
  ModuleOnHost& operator=(const ModuleOnHost&) = delete;

  // Loads the module file (empty: default_module_path()) and starts it on
  // the host (mcn_main), without the catalogue calls. False with a one-line
  // reason: the loader's when the file does not load, else "PATH: reason".
  bool open(const std::string& module_path, std::string* error);
  // The catalogue calls, in the host's current task environment; false
  // with "PATH: reason".
  bool ask_catalogue(std::string* error);
  // open() and ask_catalogue() in one.
  bool open_with_catalogue(const std::string& module_path, std::string* error) {
    return open(module_path, error) && ask_catalogue(error);
  }

  Host& host() { return host_; }
  Module& module() { return module_; }
  const std::string& module_path() const { return module_path_; }
  // What mcn_main answered; null before open() succeeds.
  const kv::ImageInformation* image() const { return image_; }
  const Catalogue& catalogue() const { return catalogue_; }
  const kv::FormatDescriptor& descriptor(int format) const {
    return catalogue_.descriptor(format);
  }
  kv::LayoutRoutine routine(int format) const { return catalogue_.routine(format); }
  // One layout call of a format's routine.
  uint32_t format(int format, int32_t width, int32_t decimals, double value, uint8_t* field) const {
    return format_call(routine(format), width, decimals, value, field);
  }

 private:
  Host host_;
  Module module_;
  std::string module_path_;
  const kv::ImageInformation* image_ = nullptr;
  Catalogue catalogue_;
};

}  // namespace kvhost

#endif
