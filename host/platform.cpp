// Platform code: loading the module from its file and reaching its
// handler (host/module.h), and the running program's path.
#include <cstdlib>
#include <cstring>

#include "host/module.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <elf.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace kvhost {

namespace {

const char kImageTag[] = "QVX_Image_Information=";

bool fail(std::string* error, const std::string& reason) {
  if (error != nullptr) *error = reason;
  return false;
}

// The tag: the text, then zero bytes to the end of its 24 bytes.
bool tag_matches(const char (&tag)[24]) {
  const size_t length = sizeof kImageTag - 1;
  if (std::memcmp(tag, kImageTag, length) != 0) return false;
  for (size_t i = length; i < sizeof tag; ++i) {
    if (tag[i] != 0) return false;
  }
  return true;
}

#ifdef _WIN32
const char kModuleFile[] = "kestrvol.dll";
const char kSeparator = '\\';

std::string system_error(DWORD code) {
  char text[512] = {0};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ')) --n;
  std::string message(text, n);
  return "error " + std::to_string(code) + (message.empty() ? "" : " (" + message + ")");
}

}  // namespace

std::string executable_path() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    if (n < path.size()) return path.substr(0, n);
    path.resize(path.size() * 2);  // the name was cut: try a larger buffer
  }
}
#else
const char kModuleFile[] = "kestrvol.so";
const char kSeparator = '/';

}  // namespace

std::string executable_path() {
  std::string path(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", &path[0], path.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < path.size()) return path.substr(0, static_cast<size_t>(n));
    path.resize(path.size() * 2);
  }
}
// dlopen maps a library's loadable segments from the file, so one that
// the file does not hold all of ends in SIGBUS at the first touch. A file
// that begins like an ELF library of this build's class is therefore
// checked first: its program headers lie within the file and every
// loadable segment's bytes too. Other files go to dlopen, which refuses
// them with a message of its own.
#if UINTPTR_MAX > 0xffffffffu
using ElfHeader = Elf64_Ehdr;
using ElfSegment = Elf64_Phdr;
constexpr unsigned char kElfClass = ELFCLASS64;
#else
using ElfHeader = Elf32_Ehdr;
using ElfSegment = Elf32_Phdr;
constexpr unsigned char kElfClass = ELFCLASS32;
#endif

// Empty when the file may go to dlopen, else why it may not.
std::string check_library_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "";  // dlopen says why it cannot open it
  std::string reason;
  ElfHeader header{};
  uint64_t size = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long end = std::ftell(file);
    size = end > 0 ? static_cast<uint64_t>(end) : 0;
  }
  std::rewind(file);
  const bool whole_header = std::fread(&header, sizeof header, 1, file) == 1;
  const bool elf = size >= SELFMAG && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0;
  if (!elf || (whole_header && header.e_ident[EI_CLASS] != kElfClass)) {
    // not an ELF file, or one of another class: dlopen's own words
  } else if (!whole_header) {
    reason = "the file is cut short: " + std::to_string(size) + " bytes, less than its ELF header";
  } else if (header.e_phnum == 0 || header.e_phentsize != sizeof(ElfSegment)) {
    reason = "the file's ELF header describes no usable program headers";
  } else if (static_cast<uint64_t>(header.e_phoff) > size ||
             static_cast<uint64_t>(header.e_phnum) * sizeof(ElfSegment) >
                 size - static_cast<uint64_t>(header.e_phoff)) {
    reason = "the file is cut short: " + std::to_string(size) +
             " bytes, its program headers end past it";
  } else {
    for (int k = 0; k < header.e_phnum && reason.empty(); ++k) {
      ElfSegment segment{};
      const uint64_t at = static_cast<uint64_t>(header.e_phoff) + k * sizeof(ElfSegment);
      if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0 ||
          std::fread(&segment, sizeof segment, 1, file) != 1) {
        reason = "the file's program headers cannot be read";
      } else if (segment.p_type == PT_LOAD &&
                 (static_cast<uint64_t>(segment.p_offset) > size ||
                  static_cast<uint64_t>(segment.p_filesz) >
                      size - static_cast<uint64_t>(segment.p_offset))) {
        reason = "the file is cut short: " + std::to_string(size) +
                 " bytes, a loadable segment ends at byte " +
                 std::to_string(static_cast<uint64_t>(segment.p_offset) +
                                static_cast<uint64_t>(segment.p_filesz));
      }
    }
  }
  std::fclose(file);
  return reason;
}
#endif

Module::~Module() {
  if (library_ == nullptr) return;
#ifdef _WIN32
  FreeLibrary(static_cast<HMODULE>(library_));
#else
  dlclose(library_);
#endif
}

bool Module::load(const std::string& path, std::string* error) {
  if (library_ != nullptr) return fail(error, "a module is already loaded");
#ifdef _WIN32
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr) return fail(error, "cannot load " + path + ": " + system_error(GetLastError()));
  FARPROC entry = GetProcAddress(library, "mcn_main");
  if (entry == nullptr) {
    FreeLibrary(library);
    return fail(error, path + ": the library has no export mcn_main");
  }
  mcn_main_ = reinterpret_cast<kv::McnMainFn>(reinterpret_cast<void*>(entry));
#else
  // A bare file name would make dlopen search the library path instead of
  // the current folder.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  const std::string unusable = check_library_file(file);
  if (!unusable.empty()) return fail(error, "cannot load " + path + ": " + unusable);
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    std::string text = reason != nullptr ? reason : "unknown error";
    if (text.compare(0, file.size() + 2, file + ": ") == 0) text = text.substr(file.size() + 2);
    return fail(error, "cannot load " + path + ": " + text);
  }
  void* entry = dlsym(library, "mcn_main");
  if (entry == nullptr) {
    dlclose(library);
    return fail(error, path + ": the library has no export mcn_main");
  }
  mcn_main_ = reinterpret_cast<kv::McnMainFn>(entry);
#endif
  library_ = library;
  return true;
}

kv::ImageInformation* Module::start(Host& host) { return start(host, nullptr); }

kv::ImageInformation* Module::start(Host& host, std::string* error) {
  image_ = nullptr;
  handler_ = nullptr;
  if (mcn_main_ == nullptr) {
    fail(error, "no module is loaded");
    return nullptr;
  }
  host.activate();
  kv::ImageInformation* image = mcn_main_(host.context(), 0);
  const char* reason = nullptr;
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
  if (chosen != nullptr && chosen[0] != '\0') return chosen;
  const std::string program = executable_path();
  const size_t cut = program.find_last_of("/\\");
  if (cut == std::string::npos) return kModuleFile;
  return program.substr(0, cut) + kSeparator + ".." + kSeparator + kModuleFile;
}

}  // namespace kvhost
