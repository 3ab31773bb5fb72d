/*
 * Words a failed stream write as one message, with the platform layer settling which error number
 * strerror is asked about.
 */
#include "cli/common/output_errors.h"

#include <cstdio>
#include <cstring>

#include "host/platform.h"

namespace kvcli {

std::string output_error(std::FILE* stream, int error_number) {
  return "cannot write the output (" +
         std::string(std::strerror(kvhost::write_error_number(stream, error_number))) + ")";
}

}  // namespace kvcli
