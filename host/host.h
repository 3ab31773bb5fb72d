// The replacement host: stands in for the platform that loads the module.
//
// It lays out the HostContext and every host object the module reads and
// offers every service at its vector and slot (services.cpp). Loading the
// module is host/module.h; the module started on a host with its catalogue
// is host/module_on_host.h. Tests, the kestrvol tool, the benchmarks and the
// fuzzers all use it, on Linux and on Windows.
//
// Service entries are plain functions with no user data, so one Host is the
// active one at a time: the last one constructed or activate()d.
#ifndef KESTRVOL_HOST_HOST_H
#define KESTRVOL_HOST_HOST_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/messages.h"
#include "contract/host_abi.h"

namespace kvhost {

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

  // The character mapping table the module reads (256 bytes, copied); null
  // restores the host's own (ISO 8859-2 lower case).
  void set_char_mapping(const uint8_t* table);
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

  // host_format_number and host_format_missing calls: how many and the last
  // request. The missing-value count counts every call of every thread;
  // the number writer's is exact for calls from one thread at a time (it
  // takes no lock: calls of several threads at once may count once).
  RequestLog format_number_log() const;
  RequestLog format_missing_log() const;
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

// A service's entry at its vector and slot in a host's context, as the
// module reaches it: for calling the services as the module does.
template <typename Fn>
Fn service(Host& host, kv::ServiceNumber number) {
  return reinterpret_cast<Fn>(host.context()->vector_table[number.vector][number.slot]);
}

}  // namespace kvhost

#endif
