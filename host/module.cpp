// The module loaded from its file and started: its image information, its
// handler and the handler's catalogue calls (host/module.h). The loading
// itself is platform code (host/platform.h).
#include "host/module.h"

#include <cstdlib>
#include <cstring>

#include "host/platform.h"

namespace kvhost {

namespace {

// Turns a library file into a checked, callable module. load() finds the entry point, start()
// calls it and validates the block it answers, and only then do the catalogue calls have a handler
// to go through. One Module holds one library until its destructor closes it, so pointers into the
// library must not outlive the Module.
const char kImageTag[] = "QVX_Image_Information=";

bool fail(std::string* error, const std::string& reason) {
  if (error != nullptr) *error = reason;
  return false;
}

// The tag: the text, then zero bytes to the end of its 24 bytes.
bool tag_matches(const char (&tag)[24]) {
  // sizeof counts the literal's closing zero, so 22 bytes are compared here and the loop checks
  // bytes 22 and 23.
  const size_t length = sizeof kImageTag - 1;
  if (std::memcmp(tag, kImageTag, length) != 0) return false;
  for (size_t i = length; i < sizeof tag; ++i) {
    if (tag[i] != 0) return false;
  }
  return true;
}

}  // namespace

Module::~Module() {
  if (library_ != nullptr) close_library(library_);
}

bool Module::load(const std::string& path, std::string* error) {
  if (library_ != nullptr) return fail(error, "a module is already loaded");
  void* library = load_library(path, error);
  if (library == nullptr) return false;
  void* entry = find_export(library, "mcn_main");
  if (entry == nullptr) {
    // library_ is not set yet, so the destructor would not close this library.
    close_library(library);
    return fail(error, path + ": the library has no export mcn_main");
  }
  mcn_main_ = reinterpret_cast<kv::McnMainFn>(entry);
  library_ = library;
  return true;
}

kv::ImageInformation* Module::start(Host& host) { return start(host, nullptr); }

kv::ImageInformation* Module::start(Host& host, std::string* error) {
  // Cleared first, so that after a failed restart the catalogue calls answer null instead of using
  // the earlier handler.
  image_ = nullptr;
  handler_ = nullptr;
  if (mcn_main_ == nullptr) {
    fail(error, "no module is loaded");
    return nullptr;
  }
  host.activate();
  kv::ImageInformation* image = mcn_main_(host.context(), 0);
  const char* reason = nullptr;
  // The order matters: each test follows only pointers that the tests before it found non-null,
  // and the first failure gives the reason.
  if (image == nullptr) {
    reason = "mcn_main returned no image information";
  } else if (!tag_matches(image->tag)) {
    reason = "the image information has a wrong tag";
  } else if (image->magic != kv::kImageMagic) {
    reason = "the image information has a wrong magic number";
  } else if (image->module_list == nullptr || image->module_list[0] == nullptr) {
    reason = "the image information lists no module";
  } else if (image->module_list[0]->handler == nullptr) {
    reason = "the module descriptor has no handler";
  }
  if (reason != nullptr) {
    fail(error, reason);
    return nullptr;
  }
  image_ = image;
  handler_ = image->module_list[0]->handler;
  return image_;
}

kv::FormatCatalogue* Module::catalogue() const {
  return handler_ != nullptr ? static_cast<kv::FormatCatalogue*>(handler_(1)) : nullptr;
}

kv::RoutineList* Module::routine_list() const {
  return handler_ != nullptr ? static_cast<kv::RoutineList*>(handler_(2)) : nullptr;
}

std::string default_module_path() {
  const char* chosen = std::getenv("KESTRVOL_MODULE");
  // A variable that is set but empty counts as unset.
  if (chosen != nullptr && chosen[0] != '\0') return chosen;
  const std::string program = executable_path();
  const size_t cut = program.find_last_of("/\\");
  if (cut == std::string::npos) return module_file_name();
  const char separator = path_separator();
  // On Linux, /b/bin/tool gives /b/bin/../kestrvol.so; a program path without a separator, or an
  // empty one, gives the bare file name.
  return program.substr(0, cut) + separator + ".." + separator + module_file_name();
}

}  // namespace kvhost
