// Target 2: hostile requests on the bundled language data.
//
// Input (missing bytes read as 0):
//   byte 0      bits 0-1: host setting (0 plain, 1 double-byte text,
//                 2 highest language 12, 3 the host cannot split dates);
//               bits 2-3: how bytes 8-15 become the value (see make_value)
//   byte 1      format, mod 9
//   bytes 2-3   width, signed 16 bits; above 4096 taken mod 4097
//   bytes 4-7   decimals, signed 32 bits, as they stand
//   bytes 8-15  the value's 64 bits
//
// One guarded layout call; the WorkArea must be the same afterwards.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/targets.h"
#include "host/double_bits.h"
#include "host/module_on_host.h"
#include "host/guarded_call.h"
#include "contract/date_range.h"

#ifndef KV_SOURCE_ROOT
#define KV_SOURCE_ROOT "."
#endif

namespace kvfuzz {

namespace {

constexpr int kSettings = 4;

struct Setting {
  kvhost::Host host;
  kv::RoutineList* list = nullptr;
  kv::WorkArea* area = nullptr;
  std::vector<uint8_t> area_bytes;
};

bool set_up(Setting* s, int index, std::string* error) {
  kvhost::MessageTable table;
  if (!kvhost::load_messages_file(KV_SOURCE_ROOT "/data/languages.msg", &table, error))
    return false;
  s->host.set_messages(table);
  s->host.set_double_byte(index == 1);
  if (index == 2) s->host.set_highest_language(12);
  s->host.set_split_fails(index == 3);
  s->host.activate();
  if (!module().start(s->host)) {
    *error = "mcn_main gave no valid image information";
    return false;
  }
  s->list = module().routine_list();  // handler type 2 only
  s->area = kvhost::work_area(s->host);
  if (!s->list || !s->area) {
    *error = "the routine list call failed";
    return false;
  }
  const uint8_t* a = reinterpret_cast<const uint8_t*>(s->area);
  s->area_bytes.assign(a, a + sizeof(kv::WorkArea));
  return true;
}

Setting* setting(int index, std::string* error) {
  static std::unique_ptr<Setting> settings[kSettings];
  static std::string failure;
  if (!settings[index] && failure.empty()) {
    auto s = std::make_unique<Setting>();
    if (set_up(s.get(), index, &failure)) settings[index] = std::move(s);
  }
  if (!settings[index]) *error = failure;
  return settings[index].get();
}

// The limits of the date range and of the arithmetic, as day counts and as
// second counts.
const double kSpecial[] = {
    kv::kFirstDay,          kv::kLastDay,
    kv::kFirstDay * 86400,  (kv::kLastDay + 1) * 86400,
    0.0,                        -0.0,
    2147483648.0,               -2147483649.0,
    4503599627370496.0,         9007199254740992.0,
    1e15,                       DBL_MAX,
    DBL_MIN,                    16238.0,
    16238.0 * 86400 + 86399.5,  -1.0,
};
constexpr uint64_t kSpecialCount = sizeof kSpecial / sizeof kSpecial[0];

// Mode 0: the bits as they stand. Mode 1: a special value moved by a signed
// number of steps to the next double (bits 0-7 the steps, bits 8-15 the
// value). Mode 2: a special value plus a fraction of a day's seconds.
// Mode 3: sign and payload kept, exponent all ones (infinities and every
// NaN) when bit 0 is set, else all zeros (zero and the subnormals).
uint64_t make_value(int mode, uint64_t raw) {
  if (mode == 0) return raw;
  const double base = kSpecial[(raw >> 8) % kSpecialCount];
  if (mode == 1) {
    double v = base;
    const int steps = static_cast<int8_t>(raw & 0xff);
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i)
      v = std::nextafter(v, steps < 0 ? -HUGE_VAL : HUGE_VAL);
    return kvhost::bits_of(v);
  }
  if (mode == 2) return kvhost::bits_of(base + static_cast<double>(raw >> 16 & 0xffffff) / 16777216.0 * 86400);
  const uint64_t exponent = 0x7ff0000000000000ull;
  return (raw & 1) ? (raw | exponent) : (raw & ~exponent);
}

}  // namespace

std::string check_request(const uint8_t* data, size_t size) {
  const uint8_t control = read<uint8_t>(data, size, 0);
  std::string error;
  Setting* s = setting(control & 3, &error);
  if (!s) return "set-up: " + error;
  s->host.activate();
  module().mcn_main()(s->host.context(), 0);

  const int format = read<uint8_t>(data, size, 1) % kv::kFormatCount;
  int32_t width = read<int16_t>(data, size, 2);
  if (width > 4096) width %= 4097;
  const int32_t decimals = read<int32_t>(data, size, 4);
  const uint64_t value = make_value(control >> 2 & 3, read<uint64_t>(data, size, 8));

  std::string fault = guarded_call(s->list->routines[format + 1], width, decimals, value);
  if (!fault.empty()) return "format " + std::to_string(format) + " " + fault;
  if (std::memcmp(s->area_bytes.data(), s->area, s->area_bytes.size()) != 0)
    return "format " + std::to_string(format) + ": the layout call changed the WorkArea";
  if (!s->host.fatal_calls().empty()) return "host_fatal was called";
  return "";
}

}  // namespace kvfuzz
