// The replacement host's object graph and its API: the HostContext, the
// tasks and their environments, the locale chain, the byte tables and the
// pools the module reads, laid out as a host lays them out, and the Host
// class that tests, the tool and the benchmarks drive them with.
#include "host/host.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "host/calendar.h"
#include "host/double_bits.h"
#include "host/host_objects.h"

namespace kvhost {

// Wires a host's objects into the graph that its HostContext opens, and lets callers change that
// graph afterwards. Constructing a Host builds the graph and then publishes the host in the
// globals here, replacing the one published before. The task case and the current index are plain
// state that refresh_tasks() turns into pointers, so a change to either must be followed by that
// call. The accessors that return references give the live containers and take no lock, so a later
// call or clear shows through them.
Host* g_active_host = nullptr;
Host::Impl* g_active_impl = nullptr;
std::atomic<uint32_t> g_quick_split_days{0};

namespace {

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
    // 0xD7 is the multiplication sign, which would otherwise become the division sign 0xF7.
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7) mapped = b + 0x20;
    switch (b) {
      // The capitals of this row lie 0x10 below their small letters, not 0x20: 0xA1 becomes 0xB1.
      // The codes left out, such as 0xA4, are not letters and map to themselves.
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

// The links point into the same TaskObjects, so it must stay at its address. The task list
// therefore holds pointers, and growing the list moves no task.
void link_task(TaskObjects* objects) {
  objects->task.link = &objects->link;
  objects->link.environment = &objects->environment;
}

}  // namespace

// Much of the graph points back into this Impl, so it must not be copied or moved once built.
void Host::Impl::build() {
  install_services(*this);
  for (int v = 0; v < kv::kVectorCount; ++v) vector_table[v] = vectors[v].data();
  context.vector_table = vector_table.data();
  context.vector_use = vector_use.data();

  for (int i = 0; i < 2; ++i) pools[i].index = i;

  tasks.push_back(std::make_unique<TaskObjects>());
  link_task(tasks[0].get());
  // The decoy is linked like a real task, so that following a wrong word ends in an environment
  // that can be inspected and not at a null link.
  link_task(&decoy);
  kv::HostTask* main_task = &tasks[0]->task;
  main_task->service_record = &service_record;
  service_record.tables = &tables;
  tables.work_pool = &pools[0].pool;
  tables.locale_chain = &links[0];
  // Each chain element leads to its locale by link, entry, outer and inner. Only the first entry
  // gets a next link; the second keeps its null, which ends the chain.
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
  // Set ahead of use: encoding.info is still null, and set_double_byte() only switches that
  // pointer.
  encoding_info.double_byte = 1;
  context.encoding = &encoding;
  // Needs tasks[0] in place, and fills the holder and the main task's word 0, which the steps
  // above leave unset.
  refresh_tasks();
}

// Points the holder and the main task's word 0 as the task case wants; the
// words a case does not use lead to the decoy task.
void Host::Impl::refresh_tasks() {
  kv::HostTask* main_task = &tasks[0]->task;
  kv::HostTask* current_task = &tasks[current]->task;
  // Both words start at the decoy on every refresh, which also undoes the previous case. With
  // kMainWord and current 2, the holder pointer ends null, word 0 leads to tasks[2] and the answer
  // is null.
  main_task->main_stand_in = &decoy.task;
  holder_word = &decoy.task;
  context.current_task_holder = &holder_word;
  if (task_case == TaskCase::kHolder) holder_word = current_task;
  if (task_case == TaskCase::kMainWord) {
    context.current_task_holder = nullptr;
    main_task->main_stand_in = current_task;
  }
  kv::HostTask* answer = nullptr;
  if (task_case == TaskCase::kAnswer) answer = current_task;
  // The current index plays no part here: even with current 2 the answer stands for the main task.
  if (task_case == TaskCase::kOne) answer = KV_TASK_MAIN;
  // Stored once, when finished, so that another thread does not see a passing null.
  current_task_answer.store(answer, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// Host
// ---------------------------------------------------------------------------
Host::Host() : impl_(std::make_unique<Impl>()) {
  impl_->build();
  activate();
}

Host::~Host() {
  // Destroying a host that is no longer active leaves the active one in place. Destroying the
  // active one does not bring back an earlier host: active() is null until another is constructed
  // or activated.
  if (g_active_host == this) {
    g_active_host = nullptr;
    g_active_impl = nullptr;
    g_quick_split_days.store(0, std::memory_order_relaxed);
  }
}

void Host::activate() {
  g_active_host = this;
  g_active_impl = impl_.get();
  // Worked out from this host's own flag, which may have been changed while another host was
  // active.
  g_quick_split_days.store(impl_->split_fails.load(std::memory_order_relaxed) ? 0 : kFourYearDayCount,
                           std::memory_order_relaxed);
}
Host* Host::active() { return g_active_host; }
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
void Host::set_char_mapping(const uint8_t* table) {
  if (table == nullptr) {
    impl_->context.char_mapping = kByteTables.mapping;
    return;
  }
  // Reads all 256 bytes, the size of the member array, so a shorter table would be read past its
  // end.
  std::copy(table, table + sizeof impl_->char_mapping, impl_->char_mapping);
  impl_->context.char_mapping = impl_->char_mapping;
}
void Host::set_double_byte(bool on) {
  impl_->encoding.info = on ? &impl_->encoding_info : nullptr;
}
void Host::set_time_part_shift(double shift) { impl_->time_part_shift = shift; }
void Host::set_split_fails(bool on) {
  impl_->split_fails.store(on, std::memory_order_relaxed);
  // An inactive host changes only its flag, since the global belongs to the active host's split.
  if (g_active_host == this)
    g_quick_split_days.store(on ? 0 : kFourYearDayCount, std::memory_order_relaxed);
}

// Returns the new index, 1 for the first call. The current environment stays as it was, so no
// refresh is needed.
int Host::add_environment() {
  Guard guard(impl_->lock);
  impl_->tasks.push_back(std::make_unique<TaskObjects>());
  link_task(impl_->tasks.back().get());
  return static_cast<int>(impl_->tasks.size()) - 1;
}

void Host::set_current_environment(int index) {
  Guard guard(impl_->lock);
  // Checked before anything is stored, so a bad index throws with the current task unchanged, and
  // the guard releases the lock on the way out.
  if (index < 0 || index >= static_cast<int>(impl_->tasks.size())) {
    throw std::out_of_range("kestrvol host: no task environment " + std::to_string(index));
  }
  impl_->current = index;
  impl_->refresh_tasks();
}
int Host::current_environment() const { return impl_->current; }
void Host::set_thread_environment(int index) {
  // Going back to -1 does not clear the flag, since other threads may still have a choice of their
  // own.
  if (index >= 0) g_thread_environments_chosen.store(true, std::memory_order_relaxed);
  t_thread_environment = index < 0 ? -1 : index;
}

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
int64_t Host::current_task_calls() const {
  return static_cast<int64_t>(impl_->current_task_calls.get());
}
int32_t Host::last_current_task_argument() const {
  return impl_->last_current_task_argument.load();
}
kv::HostServiceRecord* Host::service_record() { return &impl_->service_record; }
kv::HostPool* Host::work_pool() { return &impl_->pools[0].pool; }

// The new budget replaces what was left of the old one; 0 makes the very next allocation of that
// pool fail.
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

// Null puts back the state a new Host starts with.
void Host::set_fatal_handler(FatalHandler handler) {
  Guard guard(impl_->lock);
  impl_->fatal_handler = handler;
}
const std::vector<FatalCall>& Host::fatal_calls() const { return impl_->fatal_calls; }
void Host::clear_fatal_calls() {
  Guard guard(impl_->lock);
  impl_->fatal_calls.clear();
}

RequestLog Host::format_number_log() const { return impl_->number_log.get(); }
RequestLog Host::format_missing_log() const { return impl_->missing_log.get(); }
// The lock does not hold back the recorders, which take none, so clear the logs between calls and
// not during one.
void Host::clear_request_logs() {
  Guard guard(impl_->lock);
  impl_->number_log.reset();
  impl_->missing_log.reset();
}

// A NaN compares unequal even to itself, so recognise this value by its bits and not with ==.
double Host::missing_value() { return double_of(kMissingValueBits); }

}  // namespace kvhost
