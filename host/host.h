// The replacement host: stands in for the platform that loads the module.
//
// It lays out the HostContext and every host object the module reads, offers
// every service at its vector and slot, loads the module from its file and
// reaches module_handler through the image information. Tests, the kestrvol
// tool and the benchmarks all use it, on Linux and on Windows.
//
// Service entries are plain functions with no user data, so one Host is the
// active one at a time: the last one constructed or activate()d.
#ifndef KESTRVOL_HOST_HOST_H
#define KESTRVOL_HOST_HOST_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "module/host_abi.h"

namespace kvhost {

// ---------------------------------------------------------------------------
// Calendar: proleptic Gregorian, day 0 = 1 January 1960 (a Friday).
// ---------------------------------------------------------------------------
struct CivilDate {
  int64_t year;
  int month;  // 1 to 12
  int day;    // 1 to 31
};
int64_t days_from_civil(int64_t year, int month, int day);
// Neri and Schneider's branch-free form of the era count (inline: the
// host's date split runs it for every value): a shift makes every day of
// the supported span non-negative, then the century, the year of the
// century and the month fall out of multiplications and shifts, with no
// branch but the choice of January and February. The shift is a whole
// number of eras, so it changes the year by a multiple of 400 only; it
// covers day counts down to about -1.17e12 (|year| beyond 3 * 10^9).
// (146097 days in 400 years; host day 0 is 3653 days before 1 January 1970,
// which is day 719468 counted from 1 March of year 0.)
inline CivilDate civil_from_days(int64_t day_count) {
  constexpr uint64_t kEras = 8000000;
  const uint64_t n = static_cast<uint64_t>(day_count - 3653 + 719468) + kEras * 146097;
  const uint64_t n1 = 4 * n + 3;
  const uint64_t century = n1 / 146097;
  const uint64_t n2 = (n1 % 146097) | 3;  // 4 * (day of the century) + 3
  const uint64_t p2 = 2939745 * n2;
  const uint64_t year_of_century = p2 >> 32;
  const uint64_t day_of_year = static_cast<uint32_t>(p2) / 2939745 / 4;  // 1 March = 0
  const uint64_t n3 = 2141 * day_of_year + 197913;
  const bool january_or_february = day_of_year >= 306;
  CivilDate date;
  date.year = static_cast<int64_t>(100 * century + year_of_century) -
              static_cast<int64_t>(400 * kEras) + (january_or_february ? 1 : 0);
  date.month = static_cast<int>(n3 >> 16) - (january_or_february ? 12 : 0);
  date.day = static_cast<int>((n3 & 0xffff) / 2141) + 1;
  return date;
}

// Weekday index of a whole day count: 0 = Monday (day 3) ... 6 = Sunday.
int weekday_index(int64_t day_count);

// The date range the layouts accept, in host day counts.
constexpr double kFirstDay = -138054.0;
constexpr double kLastDay = 6589335.0;

// ---------------------------------------------------------------------------
// Messages: table 154 read from a messages file.
//
// Format: lines separated by "\n"; an empty line or one beginning with "#" is
// ignored; every other line is N:TEXT, N the decimal message number and TEXT
// every byte after the first ":" to the line end (a "\r" just before "\n" is
// dropped), taken as it stands. A malformed line or a number given twice is
// an error naming the file and line.
//
// Limits: a file of more than kMessagesFileLimit bytes is refused as a
// whole (so a file with no end, /dev/zero, is read only that far), and a
// line of more than kMessagesLineLimit bytes (not counting its line end) is
// an error naming the file and line. The line limit also keeps every text
// far below 2^31 bytes, the most the message service can hand on.
// ---------------------------------------------------------------------------
using MessageTable = std::map<int32_t, std::string>;
constexpr size_t kMessagesFileLimit = size_t{16} << 20;  // 16 MiB
constexpr size_t kMessagesLineLimit = size_t{64} << 10;  // 64 KiB

// Parses the bytes of a messages file. On error returns false and sets
// *error to one line "FILE:LINE: reason".
bool parse_messages(const std::string& bytes, const std::string& file_name, MessageTable* out,
                    std::string* error);
// Reads and parses a file; an unreadable file is an error too.
bool load_messages_file(const std::string& path, MessageTable* out, std::string* error);

// ---------------------------------------------------------------------------
// The host
// ---------------------------------------------------------------------------
// How host_current_task and the context lead to the task of a call.
enum class TaskCase {
  kAnswer,      // host_current_task answers the current task
  kHolder,      // it answers 0; the current-task holder's first word is the task
  kMainWord,    // it answers 0; no holder; the main task's first word is the task
  kOne,         // it answers the value 1: the main task itself stands in
};

struct Allocation {
  int pool;        // 0: work pool, 1: result pool
  int32_t bytes;
  int32_t flags;
  void* block;     // null when the pool failed
};

struct FatalCall {
  int32_t code;
  int32_t detail;
};

// What host_format_number or host_format_missing was handed.
struct ServiceRequest {
  int32_t width;
  int32_t decimals;
  double value;  // *value at the time of the call (NaN when value is null)
  uintptr_t host_word_1;
  uintptr_t host_word_3;
  int32_t output_size;
};

// Layout calls can be many (benchmarks), so these services keep a count and
// the last request only.
struct RequestLog {
  int64_t count = 0;
  ServiceRequest last{};
};

// Slots per vector in the host's vector table (0 to 255). A slot the host
// does not serve holds an entry that reports the call and aborts.
constexpr int kSlotCount = 256;

class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Makes this host the one whose services answer.
  void activate();
  static Host* active();

  kv::HostContext* context();

  // Language data and host settings.
  void set_messages(MessageTable messages);
  const MessageTable& messages() const;
  // Answer the message service gives for a number instead of its lookup:
  // 0 or positive with the text (when the number is in the table), negative
  // as a failure. Cleared by clear_message_answers().
  void set_message_answer(int32_t number, int32_t answer);
  void clear_message_answers();
  // Every message number asked for, in order.
  const std::vector<int32_t>& message_requests() const;
  void clear_message_requests();

  void set_highest_language(int16_t highest);  // 13 unless set
  void set_double_byte(bool on);               // off unless set
  void set_split_fails(bool on);               // host_date_to_ymd answers non-zero
  // host_time_part answers s + shift instead of s (0 unless set): a time of
  // day beyond a day or below zero, as another host may answer.
  void set_time_part_shift(double shift);

  // Task environments. Environment 0 exists from the start and is current.
  // Each new one has its own task and its own environment pointer slot.
  int add_environment();
  void set_current_environment(int index);
  int current_environment() const;
  // For the calling thread only: host_current_task answers the task of
  // environment index (in the task case kAnswer) whatever the current one
  // is, as a host answers the task a thread runs for; -1 (the start) follows
  // the current environment again. The index is not checked against this
  // host's environments: set it only to one that exists.
  static void set_thread_environment(int index);
  void set_task_case(TaskCase task_case);
  kv::HostTaskEnvironment* environment(int index);  // null for a bad index
  int environment_count() const;
  kv::HostTask* task(int index);  // task 0 is the main task; null for a bad index
  // An environment no task case leads to when the module follows the rules:
  // the words a case does not use (main task word 0, the holder) lead here,
  // so a module that reads the wrong one writes its slot here instead.
  kv::HostTaskEnvironment* decoy_environment();
  // host_current_task: how often it was called and its last argument (the
  // count is kept without a lock, so it is exact only while one thread
  // makes the calls).
  int64_t current_task_calls() const;
  int32_t last_current_task_argument() const;
  // The main task's service record (the host word the date-and-time routine
  // hands to host_format_number as host_word_3) and the work pool.
  kv::HostServiceRecord* service_record();
  kv::HostPool* work_pool();

  // Pools: every block is zeroed and recorded. fail_pool_after(pool, n) lets
  // the next n allocations of that pool succeed and the ones after fail; a
  // negative n never fails (the default). A failed allocation is recorded
  // with a null block. Blocks live until the Host dies, also after
  // clear_allocations().
  void fail_pool_after(int pool, int n);
  const std::vector<Allocation>& allocations() const;
  void clear_allocations();

  // host_fatal: recorded; then the host's fatal handler runs. The default
  // handler prints one line on standard error and ends the process with
  // status 70. Tests install one that unwinds with longjmp; a handler that
  // returns is followed by the default end, since host_fatal never returns
  // to the module.
  using FatalHandler = void (*)(int32_t code, int32_t detail);
  void set_fatal_handler(FatalHandler handler);
  const std::vector<FatalCall>& fatal_calls() const;
  void clear_fatal_calls();

  // host_format_number and host_format_missing calls.
  const RequestLog& format_number_log() const;
  const RequestLog& format_missing_log() const;
  void clear_request_logs();

  // The host's missing-value constant and the text host_format_missing
  // writes: "." right-aligned in the field. The constant is a quiet NaN
  // whose payload spells "KV": bits 0x7ff84b5600000000.
  static constexpr uint64_t kMissingValueBits = 0x7ff84b5600000000ull;
  static double missing_value();

  struct Impl;
  Impl* impl() { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

// ---------------------------------------------------------------------------
// The module, loaded from its file.
// ---------------------------------------------------------------------------
class Module {
 public:
  Module() = default;
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // Loads the library (dlopen on Linux, LoadLibrary on Windows) and finds
  // mcn_main. On failure returns false with a one-line reason.
  bool load(const std::string& path, std::string* error);
  // Calls mcn_main with the host's context and follows the image
  // information to the module descriptor and its handler.
  // Returns null when the block is not a valid image information block
  // (tag, magic, module list, handler); the second form says why.
  kv::ImageInformation* start(Host& host);
  kv::ImageInformation* start(Host& host, std::string* error);

  kv::McnMainFn mcn_main() const { return mcn_main_; }
  kv::ImageInformation* image() const { return image_; }
  kv::ModuleHandler handler() const { return handler_; }

  // Handler calls, typed.
  kv::FormatCatalogue* catalogue() const;
  kv::RoutineList* routine_list() const;

 private:
  void* library_ = nullptr;
  kv::McnMainFn mcn_main_ = nullptr;
  kv::ImageInformation* image_ = nullptr;
  kv::ModuleHandler handler_ = nullptr;
};

// The module file of this build: next to the running program's folder's
// parent (build/<kind>/kestrvol.so or kestrvol.dll), overridable with the
// environment variable KESTRVOL_MODULE.
std::string default_module_path();

// The names of the nine formats, in catalogue order.
extern const char* const kFormatNames[kv::kFormatCount];
// Index of a format name (HUNDFDD ...), or -1.
int format_index(const std::string& name);

}  // namespace kvhost

#endif
