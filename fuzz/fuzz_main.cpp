// The libFuzzer program of one target (fuzz/targets.h): KV_FUZZ_NAME names
// it, KV_FUZZ_CHECK is its check. The module is loaded once; an input whose
// check answers a fault ends the run with that fault.
#include <cstdio>
#include <cstdlib>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string error;
  if (!kvfuzz::load_module(&error)) {
    std::fprintf(stderr, KV_FUZZ_NAME " fuzz: %s\n", error.c_str());
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = kvfuzz::KV_FUZZ_CHECK(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, KV_FUZZ_NAME " fuzz: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
