// Writing the commands' output (cli/common/output.h).
#include "cli/common/output.h"

#include "cli/common/output_errors.h"

#include <cerrno>
#include <cstring>

#include "cli/common/args.h"

namespace kvcli {

void write_all(std::FILE* stream, const char* bytes, size_t length) {
  // errno is read at once, before another library call can change it; writing zero bytes is no
  // failure.
  if (length > 0 && std::fwrite(bytes, 1, length, stream) != length)
    throw FileError(output_error(stream, errno));
}

void write_all(std::FILE* stream, const std::string& text) {
  write_all(stream, text.data(), text.size());
}

// fwrite may only fill the stream's buffer, so a full disk can first show here: call this after
// the last write_all.
void finish_output(std::FILE* stream) {
  if (std::fflush(stream) != 0 || std::ferror(stream))
    throw FileError(output_error(stream, errno));
}

std::string hex_status(uint32_t status) {
  static const char kHex[] = "0123456789abcdef";
  std::string out(8, '0');
  // Fills from the right, lowest digit first: 0x1f gives 0000001f.
  for (int i = 7; i >= 0; --i) {
    out[static_cast<size_t>(i)] = kHex[status & 0xf];
    status >>= 4;
  }
  return out;
}

}  // namespace kvcli
