// Why writing the output failed, in the same words on every build.
//
// The cases the tool meets and what it does, alike on Linux and Windows:
//   standard output is a pipe whose reader has gone (`| head -1`): the write
//     fails with "Broken pipe" (the Linux build ignores SIGPIPE, so that it
//     is not ended silently by the signal: kvhost::keep_write_errors,
//     host/platform.h), one error line, exit status 2;
//   a full disk (/dev/full): "No space left on device", one error line,
//     exit status 2; the same for --help.
// Output already written stays written; the status says it is incomplete.
#ifndef KESTRVOL_CLI_COMMON_OUTPUT_ERRORS_H
#define KESTRVOL_CLI_COMMON_OUTPUT_ERRORS_H

#include <cstdio>
#include <string>

namespace kvcli {

// "cannot write the output (REASON)" for the write to stream that just
// failed; error_number is errno as it was just after the failure.
std::string output_error(std::FILE* stream, int error_number);

}  // namespace kvcli

#endif
