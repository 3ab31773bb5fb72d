// The module's handler: the format catalogue (type 1) and the routine list
// (type 2), and the finding of the WorkArea of the current task environment.
#ifndef KESTRVOL_CATALOGUE_HANDLER_H
#define KESTRVOL_CATALOGUE_HANDLER_H

#include "catalogue/work_area.h"
#include "module/services.h"

namespace kv {

extern "C" void* KV_CDECL module_handler(int32_t type);

// The host task environment of the current task, or null when the host's
// answers lead nowhere. Inline: every layout call starts here.
inline HostTaskEnvironment* current_environment() {
  if (!g_host) return nullptr;
  HostTask* task = host_current_task();
  if (!task)
    task = g_host->current_task_holder ? *g_host->current_task_holder
           : g_host->main_task         ? g_host->main_task->main_stand_in
                                       : nullptr;
  if (task == reinterpret_cast<HostTask*>(1)) task = g_host->main_task;
  if (!task || !task->link) return nullptr;
  return task->link->environment;
}

// The WorkArea of the current task environment, or null when no handler call
// has created it there.
inline WorkArea* current_work_area() {
  HostTaskEnvironment* environment = current_environment();
  if (!environment || !environment->module_slot) return nullptr;
  return static_cast<WorkArea*>(environment->module_slot->words[kWorkAreaWord]);
}

// Points every name at one empty name: the table of a new WorkArea and of
// one whose names could not be read.
void clear_names(WorkArea* area);

// Loads language L into the area (0 on success, 1 when a message lookup
// fails).
int32_t load_language(int32_t language, WorkArea* area);

}  // namespace kv

#endif
