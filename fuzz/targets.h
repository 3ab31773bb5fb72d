// The checks behind the fuzz targets. Each takes one input, runs it against
// the module (loaded from its file through the replacement host) or against
// a parser, and answers an empty string when every property held, or one
// line saying what broke. The libFuzzer programs abort on a non-empty
// answer; tests/fuzz_regression_test.cpp runs every input that ever failed
// through the same checks in the ordinary builds.
#ifndef KESTRVOL_FUZZ_TARGETS_H
#define KESTRVOL_FUZZ_TARGETS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "contract/work_area.h"
#include "host/host.h"
#include "host/module.h"

namespace kvfuzz {

// The T at byte at of an input, the bytes past its end read as 0: every
// input means something, however short.
template <typename T>
T read(const uint8_t* data, size_t size, size_t at) {
  uint8_t bytes[sizeof(T)] = {};
  for (size_t i = 0; i < sizeof(T) && at + i < size; ++i) bytes[i] = data[at + i];
  T v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

// Loads the module once per process (default_module_path()); false with a
// reason when it cannot be loaded.
bool load_module(std::string* error);
kvhost::Module& module();

// Target 1: the input is the seventeen messages of one language plus host
// settings (see language_target.cpp for the layout of the input).
std::string check_language(const uint8_t* data, size_t size);

// Target 2: the bundled languages, one request chosen by the input.
std::string check_request(const uint8_t* data, size_t size);

// Target 3: the messages-file parser and the batch-line parser.
std::string check_parsers(const uint8_t* data, size_t size);

// Target 4: the kestrvol tool's check and show commands on the input as a
// messages file (fuzz/tool_target.cpp; needs the tool's sources).
std::string check_tool(const uint8_t* data, size_t size);

// Target 5: one layout call on a host whose date, time and text services
// answer what the input says (fuzz/services_target.cpp).
std::string check_services(const uint8_t* data, size_t size);

// Target 6: kestrvol check and check --suggest in process on the input as
// a messages file (fuzz/check_target.cpp; needs the tool's sources).
std::string check_check(const uint8_t* data, size_t size);

// Target 7: the locale source reader on the input as a set of locale files
// (fuzz/locale_target.cpp; needs the tool's sources).
std::string check_locale(const uint8_t* data, size_t size);

// kvhost::guarded_call (host/guarded_call.h): answers what broke, with the
// request, or an empty string.
std::string guarded_call(kv::LayoutRoutine routine, int32_t width, int32_t decimals,
                         uint64_t value_bits);

}  // namespace kvfuzz

#endif
