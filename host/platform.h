// Platform code: all that the Linux and the Windows build do differently,
// in this pair of files and nowhere else. Loading a library and finding
// its export (dlopen on Linux, LoadLibrary on Windows), where this build's
// files lie, replacing a file in one step, the standard streams in binary
// mode and a pipe whose reader has gone.
#ifndef KESTRVOL_HOST_PLATFORM_H
#define KESTRVOL_HOST_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace kvhost {

// Loads the library at `path`: its handle, or null with a one-line reason
// ("cannot load PATH: ..."). On Linux a file that begins like an ELF
// library of this build's class is checked first for the bytes of its
// loadable segments, since dlopen ends in SIGBUS on a file cut short.
void* load_library(const std::string& path, std::string* error);
// The address of the library's export `name`; null when it has none.
void* find_export(void* library, const char* name);
void close_library(void* library);

// The module's file name on this build: kestrvol.so or kestrvol.dll.
const char* module_file_name();
// What separates a path's folders on this build: '/' or '\\'.
char path_separator();
// The full path of the running program; empty when the system does not
// tell it.
std::string executable_path();

// Puts the file `from` in the place of `to` in one step, replacing a file
// that is there; false when that failed (both files are then as they were).
bool replace_file(const std::string& from, const std::string& to);

// stdin, stdout and stderr in binary mode (Windows writes "\n" as it is).
void set_binary_streams();
// Called once at the start: a write to a closed pipe then fails with an
// error instead of ending the process (the Linux build ignores SIGPIPE).
void keep_write_errors();
// Whether the write to `stream` that just failed with `error_number`
// (errno as it was just after the failure) went to a pipe whose reader has
// gone. The Windows C runtime reports such a write as EINVAL.
bool write_to_broken_pipe(std::FILE* stream, int error_number);

}  // namespace kvhost

#endif
