// Target 1: hostile language data.
//
// Input: byte 0 holds host settings, byte 1 the message a failing lookup
// hits, and the rest is split at "\n" into the seventeen messages of one
// language (rows 0 to 11, the four name messages, the word message; lines
// beyond the seventeenth are ignored and missing ones are empty). The same
// messages serve language 13 and language 0.
//
//   byte 0 bit 0  double-byte text
//          bit 1  highest language 12: language 0 is asked for directly
//          bit 2  the lookup of message (byte 1 mod 17) of language 13 fails
//          bit 3  ... and the same message of language 0 fails too
//          bit 4  the failing answer is 1 instead of -1
//          bit 5  the host cannot split dates
//
// Then both catalogue calls, and every format at widths 1 to 100 (and 0 and
// -1) on a set of values with a few decimals, each call into a guarded
// field (see run_layouts for which values at which width). After every handler call the name index must stay inside the name
// text; layout calls must leave the WorkArea as they found it.
#include <cmath>
#include <cstring>
#include <vector>

#include "catalogue/loader.h"
#include "fuzz/targets.h"
#include "host/double_bits.h"
#include "host/module_on_host.h"
#include "host/guarded_call.h"
#include "contract/date_range.h"

namespace kvfuzz {

namespace {

constexpr int kMessages = 17;

struct Input {
  uint8_t settings = 0;
  int failing = 0;
  std::string messages[kMessages];
};

Input split_input(const uint8_t* data, size_t size) {
  Input in;
  if (size > 0) in.settings = data[0];
  if (size > 1) in.failing = data[1] % kMessages;
  int m = 0;
  size_t start = size > 2 ? 2 : size;
  for (size_t i = start; i <= size && m < kMessages; ++i) {
    if (i == size || data[i] == '\n') {
      in.messages[m++].assign(reinterpret_cast<const char*>(data + start), i - start);
      start = i + 1;
    }
  }
  return in;
}

// Day counts, second counts and missing values, limits and their neighbours.
std::vector<uint64_t> value_set() {
  const double first = kv::kFirstDay, last = kv::kLastDay;
  return {
      kvhost::bits_of(16238.0),                             // 16 June 2004
      kvhost::bits_of(first),
      kvhost::bits_of(last),
      kvhost::bits_of(std::nextafter(first, -1e300)),
      kvhost::bits_of(16238.0 * 86400 + 45296.789),         // a second count
      kvhost::bits_of(last * 86400 + 86399.9999),           // the last second of the range
      kvhost::bits_of(-1.0 * 86400 * 1e9),                  // a huge negative second count
      kvhost::Host::kMissingValueBits,           // the host's missing value
  };
}

const int32_t kDecimals[] = {0, 2, 6, 31, 40, -1};

std::string run_layouts(kv::RoutineList* list, const kv::WorkArea* area) {
  static const std::vector<uint64_t> values = value_set();
  std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(area),
                              reinterpret_cast<const uint8_t*>(area) + sizeof(kv::WorkArea));
  int turn = 0;
  for (int k = 0; k < kv::kFormatCount; ++k) {
    kv::LayoutRoutine routine = list->routines[k + 1];
    if (!routine) return "format " + std::to_string(k) + " has no routine";
    for (int32_t w = -1; w <= 100; ++w) {
      // At every width a day count and a second count in the range, and one
      // more value of the set in turn (the set is passed at every width
      // across the formats); the decimals in turn.
      static const int kOthers[] = {1, 2, 3, 5, 6, 7};
      const uint64_t chosen[3] = {values[0], values[4], values[kOthers[(w + 3 * k + 9) % 6]]};
      for (uint64_t v : chosen) {
        const int32_t d = kDecimals[turn++ % (sizeof kDecimals / sizeof kDecimals[0])];
        std::string fault = guarded_call(routine, w, d, v);
        if (!fault.empty()) return "format " + std::to_string(k) + " " + fault;
      }
    }
  }
  if (std::memcmp(before.data(), area, before.size()) != 0)
    return "a layout call changed the WorkArea";
  return "";
}

}  // namespace

std::string check_language(const uint8_t* data, size_t size) {
  const Input in = split_input(data, size);
  kvhost::MessageTable table;
  for (int i = 0; i < kMessages; ++i) {
    table[kv::message_number(13, i)] = in.messages[i];
    table[39 + i] = in.messages[i];
  }
  kvhost::Host host;
  host.set_messages(table);
  host.set_double_byte(in.settings & 1);
  if (in.settings & 2) host.set_highest_language(12);
  const int32_t answer = (in.settings & 16) ? 1 : -1;
  if (in.settings & 4) host.set_message_answer(kv::message_number(13, in.failing), answer);
  if (in.settings & 8) host.set_message_answer(39 + in.failing, answer);
  host.set_split_fails(in.settings & 32);
  host.activate();
  if (!module().start(host)) return "mcn_main gave no valid image information";
  kv::ModuleHandler handler = module().handler();

  auto* catalogue = static_cast<kv::FormatCatalogue*>(handler(1));
  kv::WorkArea* area = kvhost::work_area(host);
  if (!catalogue || !area) return "the catalogue call gave no catalogue";
  if (catalogue->count != kv::kFormatCount || catalogue->descriptors != area->descriptors)
    return "the catalogue does not lead to the nine descriptors";
  std::string fault = kvhost::name_text_fault(area);
  if (!fault.empty()) return "after the type 1 call: " + fault;

  auto* list = static_cast<kv::RoutineList*>(handler(2));
  if (!list) return "the routine list call gave no list";
  if (kvhost::work_area(host) != area) return "the second handler call made a new WorkArea";
  fault = kvhost::name_text_fault(area);
  if (!fault.empty()) return "after the type 2 call: " + fault;
  if (!host.fatal_calls().empty()) return "host_fatal was called";
  return run_layouts(list, area);
}

}  // namespace kvfuzz
