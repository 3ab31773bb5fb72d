// Writing the commands' output: writes that fail loudly (no partial output
// passes as success), and the status in hex. The streams are put in binary
// mode at the start (kvhost::set_binary_streams, host/platform.h).
#ifndef KESTRVOL_CLI_COMMON_OUTPUT_H
#define KESTRVOL_CLI_COMMON_OUTPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace kvcli {

// Writes bytes, throwing FileError when the stream fails (a full disk, a
// closed pipe), so that no partial output passes as success.
void write_all(std::FILE* stream, const char* bytes, size_t length);
void write_all(std::FILE* stream, const std::string& text);
void finish_output(std::FILE* stream);

std::string hex_status(uint32_t status);

}  // namespace kvcli

#endif
