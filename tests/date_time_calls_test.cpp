// The host calls of the date and time (routine 7): every service it and the
// date routine it calls ask for, with the arguments, in order, on every path
// (missing values, the range test, a failed split, the widths and decimals
// that pick each time layout, the carry, hours beyond a day and negative
// times), against tests/data/date_time_calls.txt.
//
// The services are recorded by entries put in front of the host's own at
// their vectors and slots: each notes its call and hands it on. A double is
// noted by its bits; a request by its fields, its value's bits and where its
// output lies (in the caller's field, or at an offset in the module's own
// text). The file has a line for each block and value, then one for each
// decimals and run of widths that make the same calls, with the calls (see
// add_line).
//
// KV_WRITE_DATE_TIME_CALLS=PATH writes the calls the module makes to PATH
// instead of comparing them (for a new path of the routine, to be read and
// checked by hand before it replaces the file).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "contract/formats.h"
#include "host/host.h"
#include "host/messages.h"
#include "host/module_on_host.h"
#include "tests/support/case_file.h"

namespace {

std::string g_calls;
const uint8_t* g_field = nullptr;  // the caller's field of the call under way
int32_t g_field_width = 0;
kv::FormatRequest* g_request = nullptr;  // the caller's request
kvhost::Host* g_recording_host = nullptr;

kv::HostCurrentTaskFn g_current_task;
kv::HostFormatNumberFn g_format_number;
kv::HostFormatMissingFn g_format_missing;
kv::HostDateToYmdFn g_date_to_ymd;

std::string bits_of(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  char text[24];
  std::snprintf(text, sizeof text, "%016" PRIx64, b);
  return text;
}

void note(const std::string& call) {
  if (!g_calls.empty()) g_calls += ' ';
  g_calls += call;
}

std::string double_call(const char* name, double v) { return std::string(name) + "(" + bits_of(v) + ")"; }

// A request by its fields. Its output is "field+N" inside the caller's
// field, else "text" (the module's own text, on its stack): the offsets
// within the module's text are told by output_size.
std::string request_text(const kv::FormatRequest* r) {
  std::ostringstream s;
  // The caller's request is noted without its width and output size, the
  // field's, when they are unchanged.
  const bool caller = r == g_request;
  s << (caller ? "caller" : "built") << "{";
  if (!caller || r->width != g_field_width) s << "w" << r->width << " ";
  s << "d" << r->decimals << " v"
    << (r->value ? bits_of(*r->value) : std::string("null")) << " h1:" << r->host_word_1;
  const uintptr_t service_record =
      reinterpret_cast<uintptr_t>(g_recording_host->service_record());
  if (r->host_word_3 == service_record)
    s << " h3:record";
  else
    s << " h3:" << r->host_word_3;
  if (r->host_word_2 != 0) s << " h2:" << r->host_word_2;
  if (r->host_word_4 != 0) s << " h4:" << r->host_word_4;
  if (!caller || r->output_size != g_field_width) s << " size" << r->output_size;
  if (r->output >= g_field && r->output <= g_field + g_field_width)
    s << " out:field+" << (r->output - g_field);
  else
    s << " out:text";
  s << "}";
  return s.str();
}

kv::HostTask* KV_CDECL record_current_task(int32_t which) {
  note("current_task(" + std::to_string(which) + ")");
  return g_current_task(which);
}
int32_t KV_CDECL record_format_number(kv::FormatRequest* r) {
  note("format_number" + request_text(r));
  return g_format_number(r);
}
int32_t KV_CDECL record_format_missing(kv::FormatRequest* r) {
  note("format_missing" + request_text(r));
  return g_format_missing(r);
}
// The services that take and answer one double, each recorded under its
// name in front of the host's own entry.
struct DoubleService {
  const char* name;
  kv::HostDoubleFn original;
};
enum DoubleServiceIndex { kDatetimeDate, kDatePart, kTimePart, kHour, kMinute, kSecond };
DoubleService g_double_services[] = {
    {"datetime_date", nullptr}, {"date_part", nullptr}, {"time_part", nullptr},
    {"hour", nullptr},          {"minute", nullptr},    {"second", nullptr},
};
template <int kIndex>
double KV_CDECL record_double(double v) {
  const DoubleService& service = g_double_services[kIndex];
  note(double_call(service.name, v));
  return service.original(v);
}
int32_t KV_CDECL record_date_to_ymd(double* y, double* m, double* d, double v) {
  note(double_call("date_to_ymd", v));
  return g_date_to_ymd(y, m, d, v);
}

// Puts the recording entries in front of the host's services.
template <typename Fn>
void wrap(kvhost::Host& host, kv::ServiceNumber number, Fn* original, Fn recorder) {
  kv::ServiceEntry& slot = host.context()->vector_table[number.vector][number.slot];
  *original = reinterpret_cast<Fn>(slot);
  slot = reinterpret_cast<kv::ServiceEntry>(recorder);
}

template <int kIndex>
void wrap_double(kvhost::Host& host, kv::ServiceNumber number) {
  wrap(host, number, &g_double_services[kIndex].original, &record_double<kIndex>);
}

void record_services(kvhost::Host& host) {
  g_recording_host = &host;
  wrap(host, kv::kHostCurrentTask, &g_current_task, &record_current_task);
  wrap(host, kv::kHostFormatNumber, &g_format_number, &record_format_number);
  wrap(host, kv::kHostFormatMissing, &g_format_missing, &record_format_missing);
  wrap_double<kDatetimeDate>(host, kv::kHostDatetimeDate);
  wrap_double<kDatePart>(host, kv::kHostDatePart);
  wrap_double<kTimePart>(host, kv::kHostTimePart);
  wrap_double<kHour>(host, kv::kHostHour);
  wrap_double<kMinute>(host, kv::kHostMinute);
  wrap_double<kSecond>(host, kv::kHostSecond);
  wrap(host, kv::kHostDateToYmd, &g_date_to_ymd, &record_date_to_ymd);
}

struct BlockCase {
  const char* name;
  const char* messages;
  bool split_fails;
  double time_part_shift;
};

// Row 1 naming routine 1 (date_time.msg), routine 9 (date_time_dmy.msg) and
// routine 7 itself (date_time_self.msg); the host failing every split; the
// host's time part beyond a day, far beyond, and below zero.
const BlockCase kBlocks[] = {
    {"abbrev", "tests/data/date_time.msg", false, 0.0},
    {"dmy", "tests/data/date_time_dmy.msg", false, 0.0},
    {"self", "tests/data/date_time_self.msg", false, 0.0},
    {"split-fails", "tests/data/date_time.msg", true, 0.0},
    {"shift+2d", "tests/data/date_time.msg", false, 172800.0},
    {"shift+1e15", "tests/data/date_time.msg", false, 1e15},
    {"shift-3d", "tests/data/date_time.msg", false, -259200.0},
    {"shift-hour", "tests/data/date_time.msg", false, -30605.25},
};

// Second counts on every path: the usual, each carry (second, minute, hour,
// past 23:59:59, with and without decimals), before day 0, the range's
// limits and just beyond them, missing values of each kind.
const char* const kValues[] = {
    "2004-06-16T08:30:05.25",    "2004-06-16T08:30:59.996",  "2004-06-16T08:30:59.994",
    "2004-06-16T08:30:05.96",    "2004-06-16T10:15:59.7",    "2004-06-16T10:59:59.7",
    "2004-06-16T23:59:59.6",     "2004-06-16T23:59:59.9996", "2004-06-16T12:00:00",
    "2004-06-16T08:30:45",       "2004-06-16T00:00:00.5",    "1899-12-31T23:59:59",
    "-1",                        "-0.0",                     "-11927865600",
    "-11927865600.5",            "569318630399.75",          "569318630400",
    "1e300",                     "nan",                      "inf",
    "-inf",                      "bits:7ff84b5600000000",    "bits:fff0000000000001",
};

const int32_t kDecimals[] = {-1, 0, 1, 2, 3, 6, 31, 40};
constexpr int32_t kLargestWidth = 100;

// The calls of one layout call of routine 7.
std::string calls_of(kv::LayoutRoutine routine, int32_t w, int32_t d, double value) {
  std::vector<uint8_t> field(static_cast<size_t>(w) + 1);
  kv::FormatRequest request = {};
  request.width = w;
  request.decimals = d;
  request.value = &value;
  request.host_word_1 = 0x1111;
  request.host_word_2 = 0x2222;
  request.host_word_3 = 0x3333;
  request.host_word_4 = 0x4444;
  request.output = field.data();
  request.output_size = w;
  g_calls.clear();
  g_field = field.data();
  g_field_width = w;
  g_request = &request;
  const uint32_t status = routine(&request);
  char text[16];
  std::snprintf(text, sizeof text, " =%08x", static_cast<unsigned>(status));
  return g_calls + text;
}

// The calls split into single calls (none holds a blank).
std::vector<std::string> split_calls(const std::string& calls) {
  std::vector<std::string> out;
  std::istringstream in(calls);
  std::string call;
  while (in >> call) out.push_back(call);
  return out;
}

// One line per block and value ("BLOCK VALUE"), then one per decimals and
// the widths that make the same calls ("  dD wA-B: CALLS =STATUS"). A line
// that starts with the calls of the line above it writes "^K" for its first
// K calls.
void add_line(int32_t d, int32_t first, int32_t last, const std::string& calls,
              std::vector<std::string>* above, std::string* out) {
  const std::vector<std::string> these = split_calls(calls);
  size_t same = 0;
  while (same < these.size() && same < above->size() && these[same] == (*above)[same]) ++same;
  *out += "  d" + std::to_string(d) + " w" + std::to_string(first) + "-" + std::to_string(last) + ":";
  if (same > 0) *out += " ^" + std::to_string(same);
  for (size_t k = same; k < these.size(); ++k) *out += " " + these[k];
  *out += "\n";
  *above = these;
}

std::string all_calls(std::string* error) {
  const std::string root = KV_SOURCE_ROOT;
  kvhost::Module module;
  if (!module.load(kvhost::default_module_path(), error)) return "";
  std::string out;
  for (const BlockCase& b : kBlocks) {
    kvhost::MessageTable table;
    if (!kvhost::load_messages_file(root + "/" + b.messages, &table, error)) return "";
    kvhost::Host host;
    host.set_messages(table);
    host.set_split_fails(b.split_fails);
    host.set_time_part_shift(b.time_part_shift);
    host.activate();
    kvhost::Catalogue catalogue;
    if (!kvhost::start_module(module, host, &catalogue, error)) return "";
    record_services(host);
    const kv::LayoutRoutine routine = catalogue.routine(kv::kHundfdt);
    for (const char* token : kValues) {
      uint64_t bits;
      if (!kvtest::parse_value(token, &bits)) {
        *error = std::string("bad value ") + token;
        return "";
      }
      double value;
      std::memcpy(&value, &bits, sizeof value);
      out += std::string(b.name) + " " + token + "\n";
      std::vector<std::string> above;
      for (int32_t d : kDecimals) {
        std::string previous;
        int32_t first = 0;
        for (int32_t w = 0; w <= kLargestWidth + 1; ++w) {
          const std::string calls = w <= kLargestWidth ? calls_of(routine, w, d, value) : "";
          if (w > 0 && calls != previous) {
            add_line(d, first, w - 1, previous, &above, &out);
            first = w;
          }
          previous = calls;
        }
      }
    }
  }
  return out;
}

TEST(DateTimeCalls, AreTheRecordedOnesOnEveryPath) {
  std::string error;
  const std::string calls = all_calls(&error);
  ASSERT_TRUE(error.empty()) << error;
  if (const char* path = std::getenv("KV_WRITE_DATE_TIME_CALLS")) {
    std::ofstream(path, std::ios::binary) << calls;
    GTEST_SKIP() << "written to " << path;
  }
  const std::string path = std::string(KV_SOURCE_ROOT) + "/tests/data/date_time_calls.txt";
  std::ifstream want(path, std::ios::binary);
  ASSERT_TRUE(want.good()) << path << ": cannot be read";
  std::istringstream got(calls);
  std::string w, g;
  int line = 0;
  while (true) {
    const bool more_w = static_cast<bool>(std::getline(want, w));
    const bool more_g = static_cast<bool>(std::getline(got, g));
    ++line;
    if (!more_w && !more_g) break;
    ASSERT_EQ(more_w ? w : "(end)", more_g ? g : "(end)") << "date_time_calls.txt:" << line;
  }
}

}  // namespace
