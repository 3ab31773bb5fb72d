// The host's objects behind its HostContext, shared by the object graph
// and API (host.cpp) and the services (services.cpp). Private to the host
// library.
#ifndef KESTRVOL_HOST_HOST_OBJECTS_H
#define KESTRVOL_HOST_HOST_OBJECTS_H

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "host/host.h"

namespace kvhost {

// The active host (Host::activate), read by every service entry.
extern Host* g_active_host;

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
  // host_current_task's call count: the low word and the wraps of it.
  std::atomic<uint32_t> current_task_calls_low{0};
  std::atomic<uint32_t> current_task_calls_high{0};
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
  uint8_t char_mapping[256]{};  // a table set_char_mapping gave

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
