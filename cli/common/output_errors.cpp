#include "cli/common/output_errors.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

namespace kvcli {

void keep_write_errors() {
#ifndef _WIN32
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

std::string output_error(std::FILE* stream, int error_number) {
  std::string reason;
#ifdef _WIN32
  // The C runtime reports a write to a pipe without a reader as EINVAL (the
  // system's error code is gone by then); a pipe's writes fail for no other
  // reason the tool can meet.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  if (error_number == EINVAL && GetFileType(handle) == FILE_TYPE_PIPE) reason = "Broken pipe";
#else
  (void)stream;
  if (error_number == EPIPE) reason = "Broken pipe";
#endif
  if (reason.empty()) reason = std::strerror(error_number);
  return "cannot write the output (" + reason + ")";
}

}  // namespace kvcli
