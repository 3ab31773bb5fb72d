// The services the host offers the module at their vectors and slots, and
// the entry that stands in every slot the host does not serve.
//
// Service entries receive no user data, so they reach the host through the
// active-host pointer. What they record is guarded by the host's lock
// (host_objects.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/arithmetic.h"
#include "host/calendar.h"
#include "host/host_objects.h"
#include "host/number_text.h"

namespace kvhost {
thread_local int t_thread_environment = -1;
std::atomic<bool> g_thread_environments_chosen{false};

namespace {

Host::Impl& active_impl(const char* service) {
  Host::Impl* impl = g_active_impl;
  if (__builtin_expect(impl == nullptr, 0)) {
    std::fprintf(stderr, "kestrvol host: %s called while no host is active\n", service);
    std::abort();
  }
  return *impl;
}

// ---------------------------------------------------------------------------
// Entries of the slots the host does not serve
// ---------------------------------------------------------------------------
[[noreturn]] void report_unserved(int slot) {
  std::fprintf(stderr,
               "kestrvol host: the module called slot %d of a vector at which this host offers "
               "no service (vectors marked in use:",
               slot);
  if (Host* host = Host::active()) {
    const uint8_t* use = host->context()->vector_use;
    for (int v = 0; v < kv::kVectorCount; ++v) {
      if (use[v] != 0) std::fprintf(stderr, " %d", v);
    }
  }
  std::fprintf(stderr, ")\n");
  std::abort();
}

template <int Slot>
void KV_CDECL unserved_slot() {
  report_unserved(Slot);
}

template <int... Slots>
constexpr std::array<kv::ServiceEntry, kSlotCount> make_unserved(
    std::integer_sequence<int, Slots...>) {
  return {{&unserved_slot<Slots>...}};
}

const std::array<kv::ServiceEntry, kSlotCount> kUnserved =
    make_unserved(std::make_integer_sequence<int, kSlotCount>{});

// ---------------------------------------------------------------------------
// Services
// ---------------------------------------------------------------------------
const uint8_t kEmptyText[1] = {0};

// Year, month and day of each day of a year counted from 1 March, as the
// doubles the split's quick path stores, from kMarchDays (host/calendar.h):
// the year as 1900 or 1901 (January and February belong to the next
// calendar year), to which the quick path adds the year of its span.
struct MarchDayValueTable {
  double year[366];
  double month[366];
  double day[366];
};
constexpr MarchDayValueTable make_march_day_values() {
  MarchDayValueTable t{};
  for (uint32_t i = 0; i < 366; ++i) {
    t.year[i] = 1900 + (kMarchDays.entries[i] >> 9);
    t.month[i] = kMarchDays.entries[i] & 15;
    t.day[i] = (kMarchDays.entries[i] >> 4) & 31;
  }
  return t;
}
alignas(64) constexpr MarchDayValueTable kMarchDayValues = make_march_day_values();
constexpr uint64_t kFourYearReciprocal = 2939745;  // 2^32 / 1461, rounded up

// The offset of floor(x) from the first day of the four-year span
// (host/calendar.h), as an unsigned word: kFourYearDayCount or more for
// every x outside the span, not-a-numbers and infinities included. The
// truncation is the conversion instruction itself, which answers INT32_MIN
// for every value it cannot convert.
inline uint32_t four_year_offset(double x) {
#if defined(__SSE2__)
  const int32_t t = _mm_cvttsd_si32(_mm_set_sd(x));
#else
  if (!(x > -2147483648.0 && x < 2147483648.0)) return UINT32_MAX;
  const int32_t t = static_cast<int32_t>(x);
#endif
  const uint32_t whole = static_cast<uint32_t>(t) - (static_cast<double>(t) > x ? 1u : 0u);
  return whole - static_cast<uint32_t>(kFourYearFirstDay);
}

int32_t KV_CDECL host_message_text(int32_t table, int32_t number, const uint8_t** text,
                                   int32_t* length) {
  Host::Impl& h = active_impl("host_message_text");
  Guard guard(h.lock);
  h.message_requests.push_back(number);
  if (table != kv::kMessageTable || text == nullptr || length == nullptr) return -1;
  const auto found = h.messages.find(number);
  const bool present = found != h.messages.end();
  int32_t answer = present ? 0 : -1;
  const auto forced = h.answers.find(number);
  if (forced != h.answers.end()) answer = forced->second;
  if (answer < 0) return answer;
  // A text the length word cannot hold is refused rather than cut (the
  // messages reader keeps lines far shorter; set_messages can still be
  // handed one).
  if (present && found->second.size() > static_cast<size_t>(INT32_MAX)) return -1;
  if (present) {
    *text = reinterpret_cast<const uint8_t*>(found->second.data());
    *length = static_cast<int32_t>(found->second.size());
  } else {
    *text = kEmptyText;
    *length = 0;
  }
  return answer;
}

[[noreturn]] void default_fatal(int32_t code, int32_t detail) {
  std::fprintf(stderr, "kestrvol host: fatal error %d (detail %d)%s\n", static_cast<int>(code),
               static_cast<int>(detail), code == kv::kFatalNoMemory ? ": out of memory" : "");
  std::fflush(stderr);
  std::exit(70);
}

void KV_CDECL host_fatal(int32_t code, int32_t detail) {
  Host::Impl& h = active_impl("host_fatal");
  Host::FatalHandler handler = nullptr;
  {
    Guard guard(h.lock);
    h.fatal_calls.push_back(FatalCall{code, detail});
    handler = h.fatal_handler;
  }
  if (handler != nullptr) handler(code, detail);
  // host_fatal never returns to the module: a handler that returns falls
  // through to the default end.
  default_fatal(code, detail);
}

// Called once per layout call, so it takes no lock: the records are single
// words, and the task case and the tasks change only between calls, when
// refresh_tasks stores the answer. The calling thread's own environment is
// looked at only once some thread has chosen one: a thread_local is
// emulated, and slow, on Windows.
kv::HostTask* thread_task(Host::Impl& h) {
  if (h.task_case == TaskCase::kAnswer && t_thread_environment >= 0) {
    return &h.tasks[t_thread_environment]->task;
  }
  return h.current_task_answer.load(std::memory_order_relaxed);
}

kv::HostTask* KV_CDECL host_current_task(int32_t which) {
  Host::Impl& h = active_impl("host_current_task");
  h.current_task_calls.add();
  h.last_current_task_argument.store(which, std::memory_order_relaxed);
  if (__builtin_expect(g_thread_environments_chosen.load(std::memory_order_relaxed), 0)) {
    return thread_task(h);
  }
  return h.current_task_answer.load(std::memory_order_relaxed);
}

// The missing-value text: "." right-aligned in the field.
int32_t KV_CDECL host_format_missing(kv::FormatRequest* request) {
  Host::Impl& h = active_impl("host_format_missing");
  if (request == nullptr) return -1;
  h.missing_log.record(request);
  if (request->width < 1 || request->output == nullptr) return 0;
  std::memset(request->output, ' ', static_cast<size_t>(request->width) - 1);
  request->output[request->width - 1] = '.';
  return 0;
}

// The value as printf's "%*.*f" writes it (host/number_text.h).
int32_t KV_CDECL host_format_number(kv::FormatRequest* request) {
  Host::Impl& h = active_impl("host_format_number");
  if (request == nullptr) return -1;
  h.number_log.record_unlocked(request);
  if (request->width < 1 || request->output == nullptr) return 0;
  const double value =
      request->value != nullptr ? *request->value : std::numeric_limits<double>::quiet_NaN();
  write_number(request->output, request->width, value, request->decimals);
  return 0;
}

// The seconds of a day and of an hour, by which the day and the hour
// services divide (and the 32-bit build's entries for them).
constexpr int kSecondsPerDay = 86400;
constexpr int kSecondsPerHour = 3600;

double KV_CDECL host_datetime_date(double v) { return whole_floor(v / kSecondsPerDay); }
double KV_CDECL host_time_part(double s) {
  const double shift = active_impl("host_time_part").time_part_shift;
  return shift == 0.0 ? s : s + shift;
}
double KV_CDECL host_hour(double s) { return whole_floor(s / kSecondsPerHour); }
double KV_CDECL host_minute(double s) { return whole_floor(floor_mod(s, kSecondsPerHour) / 60.0); }
double KV_CDECL host_second(double s) { return floor_mod(s, 60.0); }
// The whole day of a day count cut toward zero, as the module counts the
// weekday and the two-digit year: -0.5 is day 0, not day -1, so a field never
// pairs one day's date with another day's weekday. (host_datetime_date
// rounds down instead: the time of day is counted from the start of the day
// it gives, and its result is whole already when it reaches this service.)
double KV_CDECL host_date_part(double v) { return whole_trunc(v); }

// The split's quick path, for day n of the four-year span: true when it
// has stored the date, false when the day is outside the span (n at
// kFourYearDayCount or more), no host is active, the split is set to fail
// (g_quick_split_days is 0 then; one test for the three) or a result
// pointer is null, which the full path answers.
inline bool quick_split(double* year, double* month, double* day, uint32_t n) {
  // The three result pointers are all there when the lowest is not null.
  uintptr_t lowest = reinterpret_cast<uintptr_t>(year);
  const uintptr_t m = reinterpret_cast<uintptr_t>(month);
  const uintptr_t d = reinterpret_cast<uintptr_t>(day);
  lowest = m < lowest ? m : lowest;
  lowest = d < lowest ? d : lowest;
  if (__builtin_expect(n < g_quick_split_days.load(std::memory_order_relaxed), 1) &&
      __builtin_expect(lowest != 0, 1)) {
    // civil_from_days_four_year, with the table's doubles; the
    // quotient by 1461 and the remainder's quarter by one product of the
    // fixed-point 2^32 / 1461 (exact on the span, as the tests hold).
    const uint64_t p = uint64_t{4 * n + 3} * kFourYearReciprocal;
    const uint32_t year_of_span = static_cast<uint32_t>(p >> 32);
    const uint32_t day_of_year = static_cast<uint32_t>(
        (uint64_t{static_cast<uint32_t>(p)} * 1461) >> 34);  // 1 March = 0
    *year = static_cast<double>(static_cast<int32_t>(year_of_span)) + kMarchDayValues.year[day_of_year];
    *month = kMarchDayValues.month[day_of_year];
    *day = kMarchDayValues.day[day_of_year];
    return true;
  }
  return false;
}

int32_t KV_CDECL host_date_to_ymd(double* year, double* month, double* day, double day_count) {
  const uint32_t n = four_year_offset(day_count);
  if (quick_split(year, month, day, n)) return 0;
  Host::Impl& h = active_impl("host_date_to_ymd");
  const bool fails = h.split_fails.load(std::memory_order_relaxed);
  // Not-a-numbers and infinities fail the comparison too.
  if (fails || !(abs_of(day_count) <= kSplitLimit)) return 1;
  if (year == nullptr || month == nullptr || day == nullptr) return 1;
  if (abs_of(day_count) < static_cast<double>(kNarrowDayLimit)) {
    // The floor in 32 bits: truncate, then step down below a negative
    // fraction.
    int32_t whole = static_cast<int32_t>(day_count);
    if (static_cast<double>(whole) > day_count) --whole;
    const NarrowCivilDate date = civil_from_days_narrow(whole);
    *year = date.year;
    *month = date.month;
    *day = date.day;
    return 0;
  }
  const CivilDate date = civil_from_days(static_cast<int64_t>(whole_floor(day_count)));
  *year = static_cast<double>(date.year);
  *month = date.month;
  *day = date.day;
  return 0;
}

void* KV_CDECL pool_allocate(kv::HostPool* pool, int32_t bytes, int32_t flags) {
  Host::Impl& h = active_impl("pool allocate");
  int index = -1;
  for (int i = 0; i < 2; ++i) {
    if (pool == &h.pools[i].pool) index = i;
  }
  if (index < 0) {
    std::fprintf(stderr, "kestrvol host: allocation from a pool the active host does not own\n");
    std::abort();
  }
  Guard guard(h.lock);
  const bool fails = h.pool_budget[index] == 0 || bytes < 0;
  if (h.pool_budget[index] > 0) --h.pool_budget[index];
  void* block = nullptr;
  if (!fails) {
    // make_unique<T[]> value-initialises: the block reads as all zero.
    h.blocks.push_back(std::make_unique<uint8_t[]>(bytes > 0 ? static_cast<size_t>(bytes) : 1));
    block = h.blocks.back().get();
  }
  h.allocations.push_back(Allocation{index, bytes, flags, block});
  return block;
}

// The entries of the services that take a double, as the 32-bit build
// installs them. A cdecl caller there pushes the double as two 32-bit
// words, and a 64-bit load of them cannot be forwarded from the two stores:
// it waits until they reach the cache, some twelve cycles on every call.
// These entries read the same eight bytes of the stack as the two words
// they are (the cdecl layout of a double argument and of two 32-bit ones
// is the same) and put them together in a register. A caller that stores
// the double in one 64-bit move is forwarded to either word alike.
#if defined(__i386__)
// Put together in an SSE register: through memory, the compiler would store
// the two words and load them as one again.
inline __m128d words_register(uint32_t low, uint32_t high) {
  const __m128i words = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(low)),
                                           _mm_cvtsi32_si128(static_cast<int>(high)));
  return _mm_castsi128_pd(words);
}
inline double from_words(uint32_t low, uint32_t high) {
  return _mm_cvtsd_f64(words_register(low, high));
}

template <double(KV_CDECL* Service)(double)>
double KV_CDECL word_entry(uint32_t low, uint32_t high) {
  return Service(from_words(low, high));
}

// The day of a second count and the hour (whole_floor of the quotient by
// Divisor), returned by fild like host_date_part_words below. The quotient
// and its floor are those of whole_floor: the same division, truncation and
// step down, so a whole number other than zero that an int32_t holds is
// whole_floor's result exactly; the other values (zero, whose sign
// whole_floor takes from the quotient, quotients from 2^31 on or below
// -2^31, not-a-numbers) answer INT32_MIN and go to the service. In SSE
// arithmetic, in a function of its own that takes the words in registers,
// since the entry's own arithmetic is x87's.
template <int Divisor>
__attribute__((noinline, regparm(2))) int32_t floor_quotient(uint32_t low, uint32_t high) {
  const double quotient = from_words(low, high) / Divisor;
  if (!(abs_of(quotient) < 2147483648.0)) return INT32_MIN;
  int32_t whole = static_cast<int32_t>(quotient);
  if (static_cast<double>(whole) > quotient) --whole;
  return whole != 0 ? whole : INT32_MIN;
}

template <double(KV_CDECL* Service)(double), int Divisor>
__attribute__((target("fpmath=387"))) double KV_CDECL floor_quotient_entry(uint32_t low,
                                                                           uint32_t high) {
  const int32_t whole = floor_quotient<Divisor>(low, high);
  if (__builtin_expect(whole != INT32_MIN, 1)) return whole;
  return word_entry<Service>(low, high);
}

// The day counts the date formats hand over, read from the two words with
// integer operations: the SSE conversions there and back (and the move of
// the words into an SSE register) are the longest wait of a 32-bit call,
// since each result feeds the next step. For a magnitude from 1 to just
// below 2^20 (exponent field 1023 to 1042), the 20 mantissa bits of the high
// word with the leading one, shifted right by the bits of the fraction,
// are the whole part cut toward zero (exactly: the low word holds only
// fraction bits there); the fraction is not zero when a bit below the
// point is set in either word. false for every other value (zero, below one,
// 2^20 on, infinities, not-a-numbers), which the double path answers.
struct WordsWhole {
  uint32_t magnitude;  // the whole part's magnitude, 1 to 2^20 - 1
  uint32_t sign;       // all ones for a negative value, else 0
  uint32_t fraction;   // 1 when the value is not whole, else 0
};
inline bool whole_of_words(uint32_t low, uint32_t high, WordsWhole* w) {
  const uint32_t places = ((high >> 20) & 0x7ffu) - 1023u;  // wraps below 1
  if (places > 19) return false;
  const uint32_t mantissa = (high & 0xfffffu) | 0x100000u;
  w->magnitude = mantissa >> (20 - places);
  w->fraction = ((mantissa << (12 + places)) | low) != 0 ? 1u : 0u;
  w->sign = 0u - (high >> 31);
  return true;
}

// The date part (host_date_part, trunc) of the day counts above: the
// magnitude with the sign of the value; it is 1 or more there, so no
// negative zero arises. Compiled for x87 arithmetic, so that the whole
// number is loaded onto the x87 stack, where a cdecl service returns its
// double, by fild itself (exact for every int32_t): with SSE arithmetic it
// would be converted in an SSE register, stored and loaded again.
__attribute__((target("fpmath=387"))) double KV_CDECL host_date_part_words(uint32_t low,
                                                                           uint32_t high) {
  WordsWhole w;
  if (__builtin_expect(whole_of_words(low, high, &w), 1)) {
    return static_cast<int32_t>((w.magnitude ^ w.sign) - w.sign);
  }
  return word_entry<&host_date_part>(low, high);
}

// The rest of the split from the two words: a function of its own, so that
// the quick path above it sets up no stack frame of its own (the words'
// SSE register spills would realign the stack on every call).
__attribute__((noinline)) int32_t date_to_ymd_of_words(double* year, double* month, double* day,
                                                       uint32_t low, uint32_t high) {
  return host_date_to_ymd(year, month, day, from_words(low, high));
}

// The split of the day counts whole_of_words reads: the floor is the
// magnitude, or for a negative value its negation less one when there is a
// fraction, in branch-free integer steps, and the quick path's day of the
// span is its offset from the span's first day (a floor below
// kFourYearFirstDay wraps to a large offset, as four_year_offset's does).
// Every other value, and every day the quick path does not take, goes
// through date_to_ymd_of_words to host_date_to_ymd.
int32_t KV_CDECL host_date_to_ymd_words(double* year, double* month, double* day, uint32_t low,
                                        uint32_t high) {
  WordsWhole w;
  if (__builtin_expect(whole_of_words(low, high, &w), 1)) {
    const uint32_t whole = ((w.magnitude ^ w.sign) - w.sign) - (w.sign & w.fraction);
    if (quick_split(year, month, day, whole - static_cast<uint32_t>(kFourYearFirstDay))) return 0;
  }
  return date_to_ymd_of_words(year, month, day, low, high);
}
#endif

template <typename Fn>
void install(Host::Impl& h, kv::ServiceNumber number, Fn entry) {
  h.vectors[number.vector][number.slot] = reinterpret_cast<kv::ServiceEntry>(entry);
}

}  // namespace

void install_services(Host::Impl& h) {
  for (auto& vector : h.vectors) vector = kUnserved;
  install(h, kv::kHostMessageText, &host_message_text);
  install(h, kv::kHostFatal, &host_fatal);
  install(h, kv::kHostCurrentTask, &host_current_task);
  install(h, kv::kHostFormatNumber, &host_format_number);
  install(h, kv::kHostFormatMissing, &host_format_missing);
#if defined(__i386__)
  install(h, kv::kHostDatetimeDate, &floor_quotient_entry<&host_datetime_date, kSecondsPerDay>);
  install(h, kv::kHostHour, &floor_quotient_entry<&host_hour, kSecondsPerHour>);
  install(h, kv::kHostDatePart, &host_date_part_words);
  install(h, kv::kHostMinute, &word_entry<&host_minute>);
  install(h, kv::kHostSecond, &word_entry<&host_second>);
  install(h, kv::kHostTimePart, &word_entry<&host_time_part>);
  install(h, kv::kHostDateToYmd, &host_date_to_ymd_words);
#else
  install(h, kv::kHostDatetimeDate, &host_datetime_date);
  install(h, kv::kHostHour, &host_hour);
  install(h, kv::kHostDatePart, &host_date_part);
  install(h, kv::kHostMinute, &host_minute);
  install(h, kv::kHostSecond, &host_second);
  install(h, kv::kHostTimePart, &host_time_part);
  install(h, kv::kHostDateToYmd, &host_date_to_ymd);
#endif
  for (int i = 0; i < 2; ++i) h.pools[i].pool.allocate = &pool_allocate;
}

}  // namespace kvhost
