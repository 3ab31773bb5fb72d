// libFuzzer program: the check and show commands of the kestrvol tool (see fuzz/targets.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string error;
  if (!kvfuzz::load_module(&error)) {
    std::fprintf(stderr, "tool fuzz: %s\n", error.c_str());
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = kvfuzz::check_tool(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "tool fuzz: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
