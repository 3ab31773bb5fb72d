// Target 5: hostile service answers. The bundled languages on a plain host
// whose date, time and text services are replaced, for one layout call, by
// services that answer what the input says: any day count from the date
// part, any year and day (and any status) from the split, any double from
// the time services, and text services that fill their field with any byte
// or write nothing at all. Widths are taken from all 32 bits, so widths
// below -32768 come too.
//
// Input (missing bytes read as 0):
//   byte 0       format, mod 9
//   bytes 1-4    width, signed 32 bits; above 4096 taken mod 4097
//   bytes 5-8    decimals, signed 32 bits
//   bytes 9-16   the value's 64 bits
//   byte 17      which services answer from the input: bit 0 the date part,
//                1 the split, 2 the date of a date-time, 3 the time part,
//                4 the hour, 5 the minute, 6 the second, 7 the text services
//   bytes 18-81  eight answers of 64 bits: date part, year, day, date of a
//                date-time, time part, hour, minute, second
//   byte 82      the split's month: 1 + byte mod 12 (the host promises a
//                month from 1 to 12, and the module may rely on it)
//   byte 83      the split's answer: 0 (split) when even, else the byte
//   byte 84      the text services' fill byte; bit 0 of byte 85 set: they
//                write nothing
//
// Checks: the guarded layout call (host/guarded_call.h: nothing written
// outside the field, result_length, a documented status, the value
// unchanged) and the WorkArea unchanged.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/targets.h"
#include "host/module_on_host.h"
#include "host/guarded_call.h"
#include "contract/host_abi.h"

#ifndef KV_SOURCE_ROOT
#define KV_SOURCE_ROOT "."
#endif

namespace kvfuzz {

namespace {

struct Answers {
  uint8_t hostile = 0;
  double date_part = 0, year = 0, day = 0, datetime_date = 0, time_part = 0;
  double hour = 0, minute = 0, second = 0;
  double month = 1;
  int32_t split_answer = 0;
  uint8_t fill = ' ';
  bool write_nothing = false;
};
Answers g_answers;

// The host's own entries, for the services the input leaves alone.
struct Entries {
  kv::HostDoubleFn date_part, datetime_date, time_part, hour, minute, second;
  kv::HostDateToYmdFn date_to_ymd;
  kv::HostFormatNumberFn format_number;
  kv::HostFormatMissingFn format_missing;
};
Entries g_real;

double KV_CDECL hostile_date_part(double v) {
  return g_answers.hostile & 1 ? g_answers.date_part : g_real.date_part(v);
}
int32_t KV_CDECL hostile_date_to_ymd(double* year, double* month, double* day, double v) {
  if (!(g_answers.hostile & 2)) return g_real.date_to_ymd(year, month, day, v);
  *year = g_answers.year;
  *month = g_answers.month;
  *day = g_answers.day;
  return g_answers.split_answer;
}
double KV_CDECL hostile_datetime_date(double v) {
  return g_answers.hostile & 4 ? g_answers.datetime_date : g_real.datetime_date(v);
}
double KV_CDECL hostile_time_part(double v) {
  return g_answers.hostile & 8 ? g_answers.time_part : g_real.time_part(v);
}
double KV_CDECL hostile_hour(double v) {
  return g_answers.hostile & 16 ? g_answers.hour : g_real.hour(v);
}
double KV_CDECL hostile_minute(double v) {
  return g_answers.hostile & 32 ? g_answers.minute : g_real.minute(v);
}
double KV_CDECL hostile_second(double v) {
  return g_answers.hostile & 64 ? g_answers.second : g_real.second(v);
}
// A text service writes at most the request's width, as every host must.
int32_t hostile_text(kv::FormatRequest* request) {
  if (!g_answers.write_nothing && request->width > 0 && request->output != nullptr)
    std::memset(request->output, g_answers.fill, static_cast<size_t>(request->width));
  return 0;
}
int32_t KV_CDECL hostile_format_number(kv::FormatRequest* request) {
  return g_answers.hostile & 128 ? hostile_text(request) : g_real.format_number(request);
}
int32_t KV_CDECL hostile_format_missing(kv::FormatRequest* request) {
  return g_answers.hostile & 128 ? hostile_text(request) : g_real.format_missing(request);
}

template <typename Fn>
void replace(kvhost::Host& host, kv::ServiceNumber service, Fn hostile, Fn* real) {
  kv::ServiceEntry& entry = host.context()->vector_table[service.vector][service.slot];
  *real = reinterpret_cast<Fn>(entry);
  entry = reinterpret_cast<kv::ServiceEntry>(hostile);
}

struct Setting {
  kvhost::Host host;
  kv::RoutineList* list = nullptr;
  kv::WorkArea* area = nullptr;
  std::vector<uint8_t> area_bytes;
};

Setting* setting(std::string* error) {
  static std::unique_ptr<Setting> s;
  static std::string failure;
  if (s || !failure.empty()) {
    if (!s) *error = failure;
    return s.get();
  }
  auto made = std::make_unique<Setting>();
  kvhost::MessageTable table;
  if (!kvhost::load_messages_file(KV_SOURCE_ROOT "/data/languages.msg", &table, &failure))
    return nullptr;
  made->host.set_messages(table);
  made->host.activate();
  if (!module().start(made->host)) {
    failure = "mcn_main gave no valid image information";
    return nullptr;
  }
  made->list = module().routine_list();
  made->area = kvhost::work_area(made->host);
  if (!made->list || !made->area) {
    failure = "the routine list call failed";
    return nullptr;
  }
  kvhost::Host& h = made->host;
  replace<kv::HostDoubleFn>(h, kv::kHostDatePart, hostile_date_part, &g_real.date_part);
  replace<kv::HostDateToYmdFn>(h, kv::kHostDateToYmd, hostile_date_to_ymd, &g_real.date_to_ymd);
  replace<kv::HostDoubleFn>(h, kv::kHostDatetimeDate, hostile_datetime_date,
                            &g_real.datetime_date);
  replace<kv::HostDoubleFn>(h, kv::kHostTimePart, hostile_time_part, &g_real.time_part);
  replace<kv::HostDoubleFn>(h, kv::kHostHour, hostile_hour, &g_real.hour);
  replace<kv::HostDoubleFn>(h, kv::kHostMinute, hostile_minute, &g_real.minute);
  replace<kv::HostDoubleFn>(h, kv::kHostSecond, hostile_second, &g_real.second);
  replace<kv::HostFormatNumberFn>(h, kv::kHostFormatNumber, hostile_format_number,
                                  &g_real.format_number);
  replace<kv::HostFormatMissingFn>(h, kv::kHostFormatMissing, hostile_format_missing,
                                   &g_real.format_missing);
  const uint8_t* a = reinterpret_cast<const uint8_t*>(made->area);
  made->area_bytes.assign(a, a + sizeof(kv::WorkArea));
  s = std::move(made);
  return s.get();
}

}  // namespace

std::string check_services(const uint8_t* data, size_t size) {
  std::string error;
  Setting* s = setting(&error);
  if (!s) return "set-up: " + error;
  s->host.activate();
  module().mcn_main()(s->host.context(), 0);

  const int format = read<uint8_t>(data, size, 0) % kv::kFormatCount;
  int32_t width = read<int32_t>(data, size, 1);
  if (width > 4096) width %= 4097;
  const int32_t decimals = read<int32_t>(data, size, 5);
  const uint64_t value = read<uint64_t>(data, size, 9);
  Answers& a = g_answers;
  a.hostile = read<uint8_t>(data, size, 17);
  double* doubles[] = {&a.date_part, &a.year, &a.day, &a.datetime_date,
                       &a.time_part, &a.hour, &a.minute, &a.second};
  for (size_t i = 0; i < 8; ++i) *doubles[i] = read<double>(data, size, 18 + 8 * i);
  a.month = 1 + read<uint8_t>(data, size, 82) % 12;
  const uint8_t split = read<uint8_t>(data, size, 83);
  a.split_answer = split % 2 == 0 ? 0 : split;
  a.fill = read<uint8_t>(data, size, 84);
  a.write_nothing = read<uint8_t>(data, size, 85) & 1;

  std::string fault = guarded_call(s->list->routines[format + 1], width, decimals, value);
  if (!fault.empty()) return "format " + std::to_string(format) + " " + fault;
  if (std::memcmp(s->area_bytes.data(), s->area, s->area_bytes.size()) != 0)
    return "format " + std::to_string(format) + ": the layout call changed the WorkArea";
  return "";
}

}  // namespace kvfuzz
