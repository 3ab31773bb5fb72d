// Platform code (host/platform.h): the Windows build's half, then the
// Linux build's. No other file of the tree tells the two builds apart.
#include "host/platform.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <elf.h>
#include <unistd.h>
#endif

namespace kvhost {

#ifdef _WIN32

namespace {

std::string system_error(DWORD code) {
  char text[512] = {0};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ')) --n;
  std::string message(text, n);
  return "error " + std::to_string(code) + (message.empty() ? "" : " (" + message + ")");
}

}  // namespace

void* load_library(const std::string& path, std::string* error) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr && error != nullptr)
    *error = "cannot load " + path + ": " + system_error(GetLastError());
  return library;
}

void* find_export(void* library, const char* name) {
  FARPROC entry = GetProcAddress(static_cast<HMODULE>(library), name);
  return entry != nullptr ? reinterpret_cast<void*>(entry) : nullptr;
}

void close_library(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

const char* module_file_name() { return "kestrvol.dll"; }

char path_separator() { return '\\'; }

std::string executable_path() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    if (n < path.size()) return path.substr(0, n);
    path.resize(path.size() * 2);  // the name was cut: try a larger buffer
  }
}

bool replace_file(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

void set_binary_streams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

// A write to a closed pipe never ends a Windows program.
void keep_write_errors() {}

bool write_to_broken_pipe(std::FILE* stream, int error_number) {
  // The C runtime reports a write to a pipe without a reader as EINVAL (the
  // system's error code is gone by then); a pipe's writes fail for no other
  // reason the tool can meet.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  return error_number == EINVAL && GetFileType(handle) == FILE_TYPE_PIPE;
}

#else

namespace {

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

}  // namespace

void* load_library(const std::string& path, std::string* error) {
  // A bare file name would make dlopen search the library path instead of
  // the current folder.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  const std::string unusable = check_library_file(file);
  if (!unusable.empty()) {
    if (error != nullptr) *error = "cannot load " + path + ": " + unusable;
    return nullptr;
  }
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    std::string text = reason != nullptr ? reason : "unknown error";
    if (text.compare(0, file.size() + 2, file + ": ") == 0) text = text.substr(file.size() + 2);
    if (error != nullptr) *error = "cannot load " + path + ": " + text;
  }
  return library;
}

void* find_export(void* library, const char* name) { return dlsym(library, name); }

void close_library(void* library) { dlclose(library); }

const char* module_file_name() { return "kestrvol.so"; }

char path_separator() { return '/'; }

std::string executable_path() {
  std::string path(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", &path[0], path.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < path.size()) return path.substr(0, static_cast<size_t>(n));
    path.resize(path.size() * 2);
  }
}

bool replace_file(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// The standard streams of Linux have no text mode.
void set_binary_streams() {}

void keep_write_errors() { std::signal(SIGPIPE, SIG_IGN); }

bool write_to_broken_pipe(std::FILE*, int error_number) { return error_number == EPIPE; }

#endif

}  // namespace kvhost
