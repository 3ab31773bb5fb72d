// The module's walks through host memory, each in one place: the current
// task to its environment and the module's slot there, the main task to the
// work pool and to the locale record, and the context to the double-byte
// record. Each answers null (or false) when the host's answers lead nowhere.
#ifndef KESTRVOL_CONTRACT_WALKS_H
#define KESTRVOL_CONTRACT_WALKS_H

#include "contract/services.h"
#include "contract/work_area.h"

namespace kv {

// The host task environment of the current task, found through the host
// context host (g_host, read once by the caller). Inline: every layout call
// starts here.
inline HostTaskEnvironment* current_environment(HostContext* host) {
  HostTask* task = host_current_task(host);
  if (!task)
    task = host->current_task_holder ? *host->current_task_holder
           : host->main_task         ? host->main_task->main_stand_in
                                     : nullptr;
  if (task == KV_TASK_MAIN) task = host->main_task;
  if (!task || !task->link) return nullptr;
  return task->link->environment;
}

inline HostTaskEnvironment* current_environment() {
  if (!g_host) return nullptr;
  return current_environment(g_host);
}

// The WorkArea of the current task environment, or null when no handler call
// has created it there.
inline WorkArea* current_work_area(HostContext* host) {
  HostTaskEnvironment* environment = current_environment(host);
  if (!environment || !environment->module_slot) return nullptr;
  return static_cast<WorkArea*>(environment->module_slot->words[kWorkAreaWord]);
}

// The main task's service record, or null.
inline HostServiceRecord* main_service_record(const HostContext* host) {
  return host->main_task ? host->main_task->service_record : nullptr;
}

// The tables the main task's service record leads to, or null.
inline const HostServiceTables* main_tables() {
  const HostServiceRecord* record = main_service_record(g_host);
  return record ? record->tables : nullptr;
}

// The pool the module's blocks come from.
inline HostPool* work_pool() {
  const HostServiceTables* tables = main_tables();
  return tables ? tables->work_pool : nullptr;
}

// The locale record found along the main task's locale chain.
inline const HostLocale* host_locale() {
  const HostServiceTables* tables = main_tables();
  if (!tables) return nullptr;
  const HostLocaleLink* link = tables->locale_chain;
  while (link) {
    const HostLocaleEntry* entry = link->entry;
    if (!entry) return nullptr;
    if (entry->outer && entry->outer->inner && entry->outer->inner->locale)
      return entry->outer->inner->locale;
    link = entry->next;
  }
  return nullptr;
}

// Whether the host's text is double-byte.
inline bool double_byte_text() {
  const HostEncoding* encoding = g_host->encoding;
  return encoding && encoding->info && encoding->info->double_byte != 0;
}

}  // namespace kv

#endif
