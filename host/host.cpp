// The replacement host: the HostContext, the host objects behind it and the
// service entries at their vectors and slots.
//
// Service entries receive no user data, so they reach the host through the
// active-host pointer. Recording is guarded by a small spin lock (the MinGW
// toolchain of the Windows build has no std::mutex); the lock is never held
// while the fatal handler runs, since a test handler leaves with longjmp.
#include "host/host.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace kvhost {
namespace {

#ifdef __MINGW32__
// The C99 printf of MinGW, so that Windows writes the same bytes as glibc.
#define KV_SNPRINTF __mingw_snprintf
#else
#define KV_SNPRINTF std::snprintf
#endif

Host* g_active = nullptr;

// Day counts beyond this are refused by host_date_to_ymd.
constexpr double kSplitLimit = 1099511627776.0;  // 2^40

class SpinLock {
 public:
  void lock() {
    while (flag_.test_and_set(std::memory_order_acquire)) {
    }
  }
  void unlock() { flag_.clear(std::memory_order_release); }

 private:
  std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};

class Guard {
 public:
  explicit Guard(SpinLock& lock) : lock_(lock) { lock_.lock(); }
  ~Guard() { lock_.unlock(); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  SpinLock& lock_;
};

// ---------------------------------------------------------------------------
// Byte tables
// ---------------------------------------------------------------------------
struct ByteTables {
  uint8_t mapping[256];
  uint8_t char_class[256];
};

// Mapping: ISO 8859-2 lower case. Class: kDigitClass on "0" to "9" only.
constexpr ByteTables make_byte_tables() {
  ByteTables t{};
  for (int b = 0; b < 256; ++b) {
    int mapped = b;
    if (b >= 'A' && b <= 'Z') mapped = b + 0x20;
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7) mapped = b + 0x20;
    switch (b) {
      case 0xA1: case 0xA3: case 0xA5: case 0xA6: case 0xA9:
      case 0xAA: case 0xAB: case 0xAC: case 0xAE: case 0xAF:
        mapped = b + 0x10;
        break;
      default:
        break;
    }
    t.mapping[b] = static_cast<uint8_t>(mapped);
    t.char_class[b] = (b >= '0' && b <= '9') ? kv::kDigitClass : 0;
  }
  return t;
}

constexpr ByteTables kByteTables = make_byte_tables();

}  // namespace

// ---------------------------------------------------------------------------
// The host's objects
// ---------------------------------------------------------------------------
struct TaskObjects {
  kv::HostTask task{};
  kv::HostTaskLink link{};
  kv::HostTaskEnvironment environment{};
};

// The pool record comes first, so that the HostPool the module hands back
// leads to the pool's index.
struct PoolObject {
  kv::HostPool pool{};
  int index = 0;
};

struct Host::Impl {
  kv::HostContext context{};
  std::array<std::array<kv::ServiceEntry, kSlotCount>, kv::kVectorCount> vectors{};
  std::array<kv::ServiceEntry*, kv::kVectorCount> vector_table{};
  std::array<uint8_t, kv::kVectorCount> vector_use{};

  std::vector<std::unique_ptr<TaskObjects>> tasks;  // tasks[0]: the main task
  TaskObjects decoy;
  kv::HostTask* holder_word = nullptr;
  int current = 0;
  TaskCase task_case = TaskCase::kAnswer;
  std::atomic<int64_t> current_task_calls{0};
  std::atomic<int32_t> last_current_task_argument{0};

  kv::HostServiceRecord service_record{};
  kv::HostServiceTables tables{};
  // The locale chain: two elements, the locale found on the second.
  kv::HostLocaleLink links[2]{};
  kv::HostLocaleEntry entries[2]{};
  kv::HostLocaleOuter outers[2]{};
  kv::HostLocaleInner inners[2]{};
  kv::HostLocale locale{};

  kv::HostConstants constants{};
  kv::HostEncoding encoding{};
  kv::HostEncodingInfo encoding_info{};

  PoolObject pools[2];  // 0: work pool, 1: result pool
  int pool_budget[2] = {-1, -1};
  std::vector<Allocation> allocations;
  std::vector<std::unique_ptr<uint8_t[]>> blocks;

  MessageTable messages;
  std::map<int32_t, int32_t> answers;
  std::vector<int32_t> message_requests;

  std::atomic<bool> split_fails{false};
  double time_part_shift = 0.0;
  FatalHandler fatal_handler = nullptr;
  std::vector<FatalCall> fatal_calls;
  RequestLog number_log;
  RequestLog missing_log;

  SpinLock lock;

  void build();
  void refresh_tasks();
};

namespace {

Host::Impl& active_impl(const char* service) {
  Host* host = Host::active();
  if (host == nullptr) {
    std::fprintf(stderr, "kestrvol host: %s called while no host is active\n", service);
    std::abort();
  }
  return *host->impl();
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

// The environment set_thread_environment chose for this thread, or -1.
thread_local int t_thread_environment = -1;

// Called once per layout call, so it takes no lock: the two records are
// single words, and the task case and the tasks change only between calls.
kv::HostTask* KV_CDECL host_current_task(int32_t which) {
  Host::Impl& h = active_impl("host_current_task");
  h.current_task_calls.store(h.current_task_calls.load(std::memory_order_relaxed) + 1,
                             std::memory_order_relaxed);
  h.last_current_task_argument.store(which, std::memory_order_relaxed);
  switch (h.task_case) {
    case TaskCase::kAnswer:
      return &h.tasks[t_thread_environment >= 0 ? t_thread_environment : h.current]->task;
    case TaskCase::kOne:
      return reinterpret_cast<kv::HostTask*>(static_cast<uintptr_t>(1));
    case TaskCase::kHolder:
    case TaskCase::kMainWord:
      break;
  }
  return nullptr;
}

void log_request(Host::Impl& h, RequestLog* log, const kv::FormatRequest* request) {
  Guard guard(h.lock);
  ++log->count;
  log->last.width = request->width;
  log->last.decimals = request->decimals;
  log->last.value =
      request->value != nullptr ? *request->value : std::numeric_limits<double>::quiet_NaN();
  log->last.host_word_1 = request->host_word_1;
  log->last.host_word_3 = request->host_word_3;
  log->last.output_size = request->output_size;
}

// The missing-value text: "." right-aligned in the field.
int32_t KV_CDECL host_format_missing(kv::FormatRequest* request) {
  Host::Impl& h = active_impl("host_format_missing");
  if (request == nullptr) return -1;
  log_request(h, &h.missing_log, request);
  if (request->width < 1 || request->output == nullptr) return 0;
  std::memset(request->output, ' ', static_cast<size_t>(request->width) - 1);
  request->output[request->width - 1] = '.';
  return 0;
}

// The value with the given decimals, right-aligned in exactly width bytes,
// as "%*.*f" writes it; width stars when the text is longer. No terminator
// is written into the field. A negative decimals count means what it means
// to printf: six decimals.
//
// The seconds of every date-and-time value come through here, so the usual
// case (|value| below 2^31, 0 to 9 decimals) is written without printf, in
// exact integer arithmetic that rounds as printf does in the default
// rounding mode: the binary value to the nearest unit of the last decimal,
// an exact tie to the even unit. The sign is written whenever the value's
// sign bit is set, so -0.0 and values that round to zero keep their "-".
// Needs 128-bit integers; without them (the 32-bit build) printf writes
// every number.
#ifdef __SIZEOF_INT128__
bool fixed_text(double value, int32_t decimals, char* text, int* length) {
  if (decimals < 0 || decimals > 9 || !(std::fabs(value) < 2147483648.0)) return false;
  static const uint64_t kPowers[10] = {1,      10,      100,      1000,      10000,
                                       100000, 1000000, 10000000, 100000000, 1000000000};
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  int shift = 1074;  // value = mantissa * 2^-shift
  if (biased != 0) {
    mantissa |= uint64_t{1} << 52;
    shift = 1075 - biased;  // at least 22, as |value| < 2^31
  }
  const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * kPowers[decimals];
  uint64_t units = 0;  // the value in units of the last decimal, rounded
  if (shift < 128) {
    units = static_cast<uint64_t>(scaled >> shift);
    const unsigned __int128 rest = scaled - (static_cast<unsigned __int128>(units) << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (rest > half || (rest == half && (units & 1) != 0)) ++units;
  }  // else: below 2^-1074 * 2^83, far below half a unit
  char digits[32];
  int n = 0;
  const uint64_t whole = units / kPowers[decimals];
  uint64_t fraction = units % kPowers[decimals];
  for (int i = 0; i < decimals; ++i) {
    digits[n++] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  if (decimals > 0) digits[n++] = '.';
  uint64_t w = whole;
  do {
    digits[n++] = static_cast<char>('0' + w % 10);
    w /= 10;
  } while (w != 0);
  if (negative) digits[n++] = '-';
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  *length = n;
  return true;
}
#endif

void write_number(uint8_t* output, int32_t width, double value, int32_t decimals) {
#ifdef __SIZEOF_INT128__
  char fixed[32];
  int fixed_length = 0;
  if (fixed_text(value, decimals, fixed, &fixed_length)) {
    if (fixed_length > width) {
      std::memset(output, '*', static_cast<size_t>(width));
      return;
    }
    const size_t blanks = static_cast<size_t>(width - fixed_length);
    std::memset(output, ' ', blanks);
    std::memcpy(output + blanks, fixed, static_cast<size_t>(fixed_length));
    return;
  }
#endif
  const int needed = KV_SNPRINTF(nullptr, 0, "%.*f", static_cast<int>(decimals), value);
  if (needed < 0 || needed > width) {
    std::memset(output, '*', static_cast<size_t>(width));
    return;
  }
  char small[128];
  std::string large;
  char* text = small;
  if (needed >= static_cast<int>(sizeof small)) {
    large.resize(static_cast<size_t>(needed) + 1);
    text = &large[0];
  }
  KV_SNPRINTF(text, static_cast<size_t>(needed) + 1, "%.*f", static_cast<int>(decimals), value);
  const size_t blanks = static_cast<size_t>(width - needed);
  std::memset(output, ' ', blanks);
  std::memcpy(output + blanks, text, static_cast<size_t>(needed));
}

int32_t KV_CDECL host_format_number(kv::FormatRequest* request) {
  Host::Impl& h = active_impl("host_format_number");
  if (request == nullptr) return -1;
  log_request(h, &h.number_log, request);
  if (request->width < 1 || request->output == nullptr) return 0;
  const double value =
      request->value != nullptr ? *request->value : std::numeric_limits<double>::quiet_NaN();
  write_number(request->output, request->width, value, request->decimals);
  return 0;
}

// floor, without the library call for the values the layouts hand over.
// Below 2^52 a double converts to a 64-bit integer exactly. A result other
// than zero has the sign of x anyway, and a zero takes it from x, as floor
// gives -0.0 for -0.0 and +0.0 for 0 <= x < 1.
double whole_floor(double x) {
  if (!(std::fabs(x) < 4503599627370496.0)) return std::floor(x);
  const double t = static_cast<double>(static_cast<int64_t>(x));
  return std::copysign(t > x ? t - 1.0 : t, x);
}

// s mod m with the sign of m (floor division), m a whole number of 1 or
// more. For 0 <= s < 2^52 the whole part's integer remainder plus the
// fraction is fmod's result exactly (the sum is at most s, so it needs no
// bit that s lacks); other values go through fmod, which is exact too; only
// adding m to a tiny negative remainder can round up to m itself, which is
// kept just below m so that the result stays in [0, m).
double floor_mod(double s, double m) {
  if (s >= 0.0 && s < 4503599627370496.0) {
    const int64_t whole = static_cast<int64_t>(s);
    const double fraction = s - static_cast<double>(whole);
    return static_cast<double>(whole % static_cast<int64_t>(m)) + fraction + 0.0;
  }
  double r = std::fmod(s, m);
  if (r < 0) {
    r += m;
    if (r >= m) r = std::nextafter(m, 0.0);
  }
  return r + 0.0;  // no negative zero
}

double KV_CDECL host_datetime_date(double v) { return whole_floor(v / 86400.0); }
double KV_CDECL host_time_part(double s) {
  const double shift = active_impl("host_time_part").time_part_shift;
  return shift == 0.0 ? s : s + shift;
}
double KV_CDECL host_hour(double s) { return whole_floor(s / 3600.0); }
double KV_CDECL host_minute(double s) { return whole_floor(floor_mod(s, 3600.0) / 60.0); }
double KV_CDECL host_second(double s) { return floor_mod(s, 60.0); }
double KV_CDECL host_date_part(double v) { return whole_floor(v); }

int32_t KV_CDECL host_date_to_ymd(double* year, double* month, double* day, double day_count) {
  Host::Impl& h = active_impl("host_date_to_ymd");
  const bool fails = h.split_fails.load(std::memory_order_relaxed);
  // Not-a-numbers and infinities fail the comparison too.
  if (fails || !(std::fabs(day_count) <= kSplitLimit)) return 1;
  if (year == nullptr || month == nullptr || day == nullptr) return 1;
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

template <typename Fn>
void install(Host::Impl& h, kv::ServiceNumber number, Fn entry) {
  h.vectors[number.vector][number.slot] = reinterpret_cast<kv::ServiceEntry>(entry);
}

void link_task(TaskObjects* objects) {
  objects->task.link = &objects->link;
  objects->link.environment = &objects->environment;
}

}  // namespace

void Host::Impl::build() {
  for (auto& vector : vectors) vector = kUnserved;
  install(*this, kv::kHostMessageText, &host_message_text);
  install(*this, kv::kHostFatal, &host_fatal);
  install(*this, kv::kHostCurrentTask, &host_current_task);
  install(*this, kv::kHostFormatNumber, &host_format_number);
  install(*this, kv::kHostFormatMissing, &host_format_missing);
  install(*this, kv::kHostDatetimeDate, &host_datetime_date);
  install(*this, kv::kHostHour, &host_hour);
  install(*this, kv::kHostDatePart, &host_date_part);
  install(*this, kv::kHostMinute, &host_minute);
  install(*this, kv::kHostSecond, &host_second);
  install(*this, kv::kHostTimePart, &host_time_part);
  install(*this, kv::kHostDateToYmd, &host_date_to_ymd);
  for (int v = 0; v < kv::kVectorCount; ++v) vector_table[v] = vectors[v].data();
  context.vector_table = vector_table.data();
  context.vector_use = vector_use.data();

  for (int i = 0; i < 2; ++i) {
    pools[i].pool.allocate = &pool_allocate;
    pools[i].index = i;
  }

  tasks.push_back(std::make_unique<TaskObjects>());
  link_task(tasks[0].get());
  link_task(&decoy);
  kv::HostTask* main_task = &tasks[0]->task;
  main_task->service_record = &service_record;
  service_record.tables = &tables;
  tables.work_pool = &pools[0].pool;
  tables.locale_chain = &links[0];
  for (int i = 0; i < 2; ++i) {
    links[i].entry = &entries[i];
    entries[i].outer = &outers[i];
    outers[i].inner = &inners[i];
  }
  entries[0].next = &links[1];
  inners[0].locale = nullptr;  // the first element has no locale
  inners[1].locale = &locale;
  locale.highest_language = 13;

  context.main_task = main_task;
  context.char_mapping = kByteTables.mapping;
  context.char_class = kByteTables.char_class;
  constants.missing_value = Host::missing_value();
  context.constants = &constants;
  context.result_pool = &pools[1].pool;
  encoding_info.double_byte = 1;
  context.encoding = &encoding;
  refresh_tasks();
}

// Points the holder and the main task's word 0 as the task case wants; the
// words a case does not use lead to the decoy task.
void Host::Impl::refresh_tasks() {
  kv::HostTask* main_task = &tasks[0]->task;
  kv::HostTask* current_task = &tasks[current]->task;
  main_task->main_stand_in = &decoy.task;
  holder_word = &decoy.task;
  context.current_task_holder = &holder_word;
  if (task_case == TaskCase::kHolder) holder_word = current_task;
  if (task_case == TaskCase::kMainWord) {
    context.current_task_holder = nullptr;
    main_task->main_stand_in = current_task;
  }
}

// ---------------------------------------------------------------------------
// Host
// ---------------------------------------------------------------------------
Host::Host() : impl_(std::make_unique<Impl>()) {
  impl_->build();
  activate();
}

Host::~Host() {
  if (g_active == this) g_active = nullptr;
}

void Host::activate() { g_active = this; }
Host* Host::active() { return g_active; }
kv::HostContext* Host::context() { return &impl_->context; }

void Host::set_messages(MessageTable messages) {
  Guard guard(impl_->lock);
  impl_->messages = std::move(messages);
}
const MessageTable& Host::messages() const { return impl_->messages; }

void Host::set_message_answer(int32_t number, int32_t answer) {
  Guard guard(impl_->lock);
  impl_->answers[number] = answer;
}
void Host::clear_message_answers() {
  Guard guard(impl_->lock);
  impl_->answers.clear();
}
const std::vector<int32_t>& Host::message_requests() const { return impl_->message_requests; }
void Host::clear_message_requests() {
  Guard guard(impl_->lock);
  impl_->message_requests.clear();
}

void Host::set_highest_language(int16_t highest) { impl_->locale.highest_language = highest; }
void Host::set_double_byte(bool on) {
  impl_->encoding.info = on ? &impl_->encoding_info : nullptr;
}
void Host::set_time_part_shift(double shift) { impl_->time_part_shift = shift; }
void Host::set_split_fails(bool on) { impl_->split_fails.store(on, std::memory_order_relaxed); }

int Host::add_environment() {
  Guard guard(impl_->lock);
  impl_->tasks.push_back(std::make_unique<TaskObjects>());
  link_task(impl_->tasks.back().get());
  return static_cast<int>(impl_->tasks.size()) - 1;
}

void Host::set_current_environment(int index) {
  Guard guard(impl_->lock);
  if (index < 0 || index >= static_cast<int>(impl_->tasks.size())) {
    throw std::out_of_range("kestrvol host: no task environment " + std::to_string(index));
  }
  impl_->current = index;
  impl_->refresh_tasks();
}
int Host::current_environment() const { return impl_->current; }
void Host::set_thread_environment(int index) { t_thread_environment = index < 0 ? -1 : index; }

void Host::set_task_case(TaskCase task_case) {
  Guard guard(impl_->lock);
  impl_->task_case = task_case;
  impl_->refresh_tasks();
}

kv::HostTaskEnvironment* Host::environment(int index) {
  if (index < 0 || index >= environment_count()) return nullptr;
  return &impl_->tasks[index]->environment;
}
int Host::environment_count() const { return static_cast<int>(impl_->tasks.size()); }
kv::HostTask* Host::task(int index) {
  if (index < 0 || index >= environment_count()) return nullptr;
  return &impl_->tasks[index]->task;
}
kv::HostTaskEnvironment* Host::decoy_environment() { return &impl_->decoy.environment; }
int64_t Host::current_task_calls() const { return impl_->current_task_calls.load(); }
int32_t Host::last_current_task_argument() const {
  return impl_->last_current_task_argument.load();
}
kv::HostServiceRecord* Host::service_record() { return &impl_->service_record; }
kv::HostPool* Host::work_pool() { return &impl_->pools[0].pool; }

void Host::fail_pool_after(int pool, int n) {
  if (pool < 0 || pool > 1) {
    throw std::out_of_range("kestrvol host: no pool " + std::to_string(pool));
  }
  Guard guard(impl_->lock);
  impl_->pool_budget[pool] = n;
}
const std::vector<Allocation>& Host::allocations() const { return impl_->allocations; }
void Host::clear_allocations() {
  Guard guard(impl_->lock);
  impl_->allocations.clear();  // the blocks themselves live on
}

void Host::set_fatal_handler(FatalHandler handler) {
  Guard guard(impl_->lock);
  impl_->fatal_handler = handler;
}
const std::vector<FatalCall>& Host::fatal_calls() const { return impl_->fatal_calls; }
void Host::clear_fatal_calls() {
  Guard guard(impl_->lock);
  impl_->fatal_calls.clear();
}

const RequestLog& Host::format_number_log() const { return impl_->number_log; }
const RequestLog& Host::format_missing_log() const { return impl_->missing_log; }
void Host::clear_request_logs() {
  Guard guard(impl_->lock);
  impl_->number_log = RequestLog{};
  impl_->missing_log = RequestLog{};
}

double Host::missing_value() {
  double value;
  std::memcpy(&value, &kMissingValueBits, sizeof value);
  return value;
}

}  // namespace kvhost
