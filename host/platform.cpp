// Platform code (host/platform.h): the Windows build's half, then the
// Linux build's. No other file of the tree tells the two builds apart.
#include "host/platform.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kvhost {

#ifdef _WIN32

namespace {

// The device names of Windows, which stand for a device in every folder.
std::string windows_device_name(const std::string& path) {
  const size_t slash = path.find_last_of("/\\:");
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  // The name before its first dot, blanks at its end dropped ("nul .msg").
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices) {
    if (name == device) return name;
  }
  if (name.size() == 4 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) &&
      name[3] >= '1' && name[3] <= '9') {
    return name;
  }
  return std::string();
}

// The system's message for `code`, its inserts ("%1") filled with
// `insert`.
std::string system_error(DWORD code, const std::string& insert) {
  char text[512] = {0};
  DWORD_PTR inserts[9];
  for (DWORD_PTR& i : inserts) i = reinterpret_cast<DWORD_PTR>(insert.c_str());
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr,
                           code, 0, text, sizeof text, reinterpret_cast<va_list*>(inserts));
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ')) --n;
  std::string message(text, n);
  return "error " + std::to_string(code) + (message.empty() ? "" : " (" + message + ")");
}

// A system error code of a file's creation, writing or renaming as the
// errno value whose text the Linux build gives for the same fault.
int errno_of(DWORD code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    default:
      return EIO;
  }
}

}  // namespace

void* load_library(const std::string& path, std::string* error) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr && error != nullptr)
    *error = "cannot load " + path + ": " + system_error(GetLastError(), path);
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

bool replace_file(const std::string& from, const std::string& to, int* error_number) {
  // Windows refuses to replace a file while another process replaces or
  // opens it (several writers of one file at once): that conflict passes in
  // milliseconds, so the rename is tried again for up to half a second.
  // Only then is the refusal the answer (a read-only folder gives it too).
  constexpr int kTries = 25;
  constexpr DWORD kPauseMs = 20;
  for (int attempt = 1;; ++attempt) {
    if (replace_file(from, to)) return true;
    const DWORD code = GetLastError();
    const bool conflict = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
                          code == ERROR_LOCK_VIOLATION;
    if (!conflict || attempt == kTries) {
      *error_number = errno_of(code);
      return false;
    }
    Sleep(kPauseMs);
  }
}

std::string device_name(const std::string& path) { return windows_device_name(path); }

std::FILE* create_new_file(const std::string& path, int* error_number) {
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *error_number = errno_of(GetLastError());
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    *error_number = EMFILE;
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) {
    *error_number = errno;
    _close(fd);
  }
  return file;
}

unsigned long process_id() { return GetCurrentProcessId(); }

void set_binary_streams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

long read_standard_input(char* buffer, size_t size) {
  // _read reads binary standard input with one ReadFile; a pipe whose
  // writer has gone is its end (0).
  const unsigned count = size > 0x7fffffffu ? 0x7fffffffu : static_cast<unsigned>(size);
  return _read(_fileno(stdin), buffer, count);
}

// A write to a closed pipe never ends a Windows program.
void keep_write_errors() {}

int write_error_number(std::FILE* stream, int error_number) {
  // The C runtime reports a write to a pipe without a reader as EINVAL, and
  // a write the system took only in part (a disk with room for part of it)
  // too: the system's error code is gone by then. A pipe's and a file's
  // writes fail for no other reason the tool can meet.
  if (error_number != EINVAL) return error_number;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_PIPE) return EPIPE;
  if (type == FILE_TYPE_DISK) return ENOSPC;
  return error_number;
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

bool replace_file(const std::string& from, const std::string& to, int* error_number) {
  if (replace_file(from, to)) return true;
  *error_number = errno;
  return false;
}

std::string device_name(const std::string&) { return std::string(); }

std::FILE* create_new_file(const std::string& path, int* error_number) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error_number = errno;
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    *error_number = errno;
    close(fd);
  }
  return file;
}

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

// The standard streams of Linux have no text mode.
void set_binary_streams() {}

long read_standard_input(char* buffer, size_t size) {
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer, size);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

void keep_write_errors() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

int write_error_number(std::FILE*, int error_number) { return error_number; }

#endif

std::string device_refusal(const std::string& path) {
  const std::string device = device_name(path);
  if (device.empty()) return std::string();
  return path + ": names the Windows device " + device + ", not a file";
}

}  // namespace kvhost
