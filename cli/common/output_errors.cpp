#include "cli/common/output_errors.h"

#include <cstdio>
#include <cstring>

#include "host/platform.h"

namespace kvcli {

std::string output_error(std::FILE* stream, int error_number) {
  const std::string reason = kvhost::write_to_broken_pipe(stream, error_number)
                                 ? "Broken pipe"
                                 : std::strerror(error_number);
  return "cannot write the output (" + reason + ")";
}

}  // namespace kvcli
