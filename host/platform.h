// Platform code: all that the Linux and the Windows build do differently,
// in this pair of files and nowhere else. Loading a library and finding
// its export (dlopen on Linux, LoadLibrary on Windows), where this build's
// files lie, replacing a file in one step, the standard streams in binary
// mode, reading standard input and a pipe whose reader has gone.
#ifndef KESTRVOL_HOST_PLATFORM_H
#define KESTRVOL_HOST_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace kvhost {

// Loads the library at `path`: its handle, or null with a one-line reason
// ("cannot load PATH: ..."; on Windows the system's message with the path
// filled in for its "%1"). On Linux a file that begins like an ELF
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
// Reads up to `size` bytes of standard input with one read of the system,
// which gives what a pipe holds without waiting for more (a reader that
// asks the C runtime for a whole buffer waits for the writer at every
// pipe's worth of bytes): how many bytes, 0 at the input's end, -1 when the
// read failed. Standard input is read by nothing else then.
long read_standard_input(char* buffer, size_t size);
// Called once at the start: a write to a closed pipe, or past the size
// limit of a process (ulimit -f), then fails with an error instead of
// ending the process (the Linux build ignores SIGPIPE and SIGXFSZ).
void keep_write_errors();
// Why the write to `stream` that just failed with `error_number` (errno as
// it was just after the failure) failed, as an errno value that means the
// same on both builds: EPIPE for a pipe whose reader has gone, ENOSPC for
// a disk with no room. The Windows C runtime reports both as EINVAL (a
// pipe's write that fails, and a file's write that the system took only in
// part, which is what a full disk does).
int write_error_number(std::FILE* stream, int error_number);

// --- Files the tool writes and reads by name --------------------------------
// The device a file name stands for on this build ("NUL", "CON", "PRN",
// "AUX", "COM1" to "COM9", "LPT1" to "LPT9", whatever the case and the
// extension: "nul.msg" is NUL) or empty. On Windows such a name is a device
// in every folder; on Linux these are ordinary names and this is empty.
std::string device_name(const std::string& path);
// The one-line refusal of such a path, for the files the tool reads and
// those it writes: "PATH: names the Windows device NUL, not a file"; empty
// when the path names no device.
std::string device_refusal(const std::string& path);
// A new file at `path`, opened for writing in binary mode, that was not
// there before (created exclusively); null when that fails, with
// *error_number an errno value (EEXIST when a file is there).
std::FILE* create_new_file(const std::string& path, int* error_number);
// replace_file, with why it failed as an errno value. On Windows a rename
// that another process's use of `to` refuses is tried again for up to half
// a second (several writers of one file at once).
bool replace_file(const std::string& from, const std::string& to, int* error_number);
// This process's number.
unsigned long process_id();

}  // namespace kvhost

#endif
