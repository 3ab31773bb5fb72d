// The host's objects behind its HostContext, shared by the object graph
// and API (host.cpp) and the services (services.cpp). Private to the host
// library.
#ifndef KESTRVOL_HOST_HOST_OBJECTS_H
#define KESTRVOL_HOST_HOST_OBJECTS_H

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "host/host.h"

namespace kvhost {

// The active host (Host::activate), read by every service entry.
extern Host* g_active_host;
// Its implementation, kept beside it so that a service reaches it in one load.
extern Host::Impl* g_active_impl;
// The days of the four-year span (host/calendar.h) that the date split's
// quick path takes: the whole span while a host is active and its split is
// not set to fail, else none, so that the split needs no look at the host
// on its quick path (set with g_active_host and by set_split_fails).
extern std::atomic<uint32_t> g_quick_split_days;

// What the services record is guarded by a spin lock: uncontended, it costs
// a few instructions on every layout call that records, where a mutex calls
// into the thread library. It is never held while the fatal handler runs,
// since a test handler leaves with longjmp.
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

// A count of service calls that takes no lock. add() is a relaxed load and
// store (calls from several threads at once may be counted once);
// add_exact() one atomic addition, which counts every call of every
// thread. The 32-bit build keeps the count in two words, its low word and
// the wraps of that, since a 64-bit atomic there is a compare-and-swap loop
// or an x87 move.
class CallCount {
 public:
  void add() {
#if UINTPTR_MAX > 0xffffffffu
    count_.store(count_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
#else
    const uint32_t low = low_.load(std::memory_order_relaxed) + 1;
    low_.store(low, std::memory_order_relaxed);
    if (low == 0) high_.store(high_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
#endif
  }
  void add_exact() {
#if UINTPTR_MAX > 0xffffffffu
    count_.fetch_add(1, std::memory_order_relaxed);
#else
    if (low_.fetch_add(1, std::memory_order_relaxed) == 0xffffffffu) {
      high_.fetch_add(1, std::memory_order_relaxed);
    }
#endif
  }
  uint64_t get() const {
#if UINTPTR_MAX > 0xffffffffu
    return count_.load();
#else
    return (static_cast<uint64_t>(high_.load()) << 32) | low_.load();
#endif
  }
  void reset() {
#if UINTPTR_MAX > 0xffffffffu
    count_.store(0);
#else
    low_.store(0);
    high_.store(0);
#endif
  }

 private:
#if UINTPTR_MAX > 0xffffffffu
  std::atomic<uint64_t> count_{0};
#else
  std::atomic<uint32_t> low_{0};
  std::atomic<uint32_t> high_{0};
#endif
};

// What host_format_number and host_format_missing record of each request:
// the count and the last request's fields, each a relaxed store, so that
// the services take no lock (a reader running at the same time as a call
// may see fields of two requests). host_format_missing's count counts the
// calls of every thread; host_format_number's, on the date and time's path
// for every value, takes no locked addition either and is exact for calls
// from one thread at a time. The value is kept as its bits, in two words on
// the 32-bit build (see CallCount).
class RequestRecord {
 public:
  // Counts every call of every thread (one atomic addition).
  void record(const kv::FormatRequest* request) {
    count_.add_exact();
    keep(request);
  }
  // Counts without a lock (CallCount::add): calls from several threads at
  // once may be counted once. For the number writer, which the date and
  // time calls on every value.
  void record_unlocked(const kv::FormatRequest* request) {
    count_.add();
    keep(request);
  }
  RequestLog get() const {
    RequestLog log;
    log.count = static_cast<int64_t>(count_.get());
    log.last.width = width_.load();
    log.last.decimals = decimals_.load();
    uint64_t bits = value_low_.load();
#if UINTPTR_MAX == 0xffffffffu
    bits = (static_cast<uint64_t>(value_high_.load()) << 32) | static_cast<uint32_t>(bits);
#endif
    std::memcpy(&log.last.value, &bits, sizeof bits);
    log.last.host_word_1 = host_word_1_.load();
    log.last.host_word_3 = host_word_3_.load();
    log.last.output_size = output_size_.load();
    return log;
  }
  void reset() {
    count_.reset();
    width_.store(0);
    decimals_.store(0);
    value_low_.store(0);
#if UINTPTR_MAX == 0xffffffffu
    value_high_.store(0);
#endif
    host_word_1_.store(0);
    host_word_3_.store(0);
    output_size_.store(0);
  }

 private:
  void keep(const kv::FormatRequest* request) {
    width_.store(request->width, std::memory_order_relaxed);
    decimals_.store(request->decimals, std::memory_order_relaxed);
    uint64_t bits = kNoValueBits;
    if (request->value != nullptr) std::memcpy(&bits, request->value, sizeof bits);
    value_low_.store(static_cast<uintptr_t>(bits), std::memory_order_relaxed);
#if UINTPTR_MAX == 0xffffffffu
    value_high_.store(static_cast<uint32_t>(bits >> 32), std::memory_order_relaxed);
#endif
    host_word_1_.store(request->host_word_1, std::memory_order_relaxed);
    host_word_3_.store(request->host_word_3, std::memory_order_relaxed);
    output_size_.store(request->output_size, std::memory_order_relaxed);
  }
  static constexpr uint64_t kNoValueBits = 0x7ff8000000000000ull;  // a quiet NaN
  CallCount count_;
  std::atomic<int32_t> width_{0};
  std::atomic<int32_t> decimals_{0};
  std::atomic<uintptr_t> value_low_{0};  // all the bits on the 64-bit build
#if UINTPTR_MAX == 0xffffffffu
  std::atomic<uint32_t> value_high_{0};
#endif
  std::atomic<uintptr_t> host_word_1_{0};
  std::atomic<uintptr_t> host_word_3_{0};
  std::atomic<int32_t> output_size_{0};
};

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
  // host_current_task's call count, and its answer while no thread has
  // chosen an environment of its own (refresh_tasks keeps it).
  CallCount current_task_calls;
  std::atomic<int32_t> last_current_task_argument{0};
  std::atomic<kv::HostTask*> current_task_answer{nullptr};

  kv::HostServiceRecord service_record{};
  kv::HostServiceTables tables{};
  // The locale chain: two elements, the locale found on the second.
  kv::HostLocaleLink links[2]{};
  kv::HostLocaleEntry entries[2]{};
  kv::HostLocaleOuter outers[2]{};
  kv::HostLocaleInner inners[2]{};
  kv::HostLocale locale{};

  kv::HostConstants constants{};
  uint8_t char_mapping[256]{};  // a table set in place of the host's own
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
  RequestRecord number_log;
  RequestRecord missing_log;

  SpinLock lock;

  void build();
  void refresh_tasks();
};

// Puts every service entry at its vector and slot (every other slot gets
// the entry that reports the call and aborts) and the pools' allocator.
void install_services(Host::Impl& h);

// The environment Host::set_thread_environment chose for the calling
// thread, or -1 (services.cpp); host_current_task reads it only once
// g_thread_environments_chosen is set, which the first such choice does.
extern thread_local int t_thread_environment;
extern std::atomic<bool> g_thread_environments_chosen;

}  // namespace kvhost

#endif
