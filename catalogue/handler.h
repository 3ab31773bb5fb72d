// The module's handler: the format catalogue (type 1) and the routine list
// (type 2), and the finding of the WorkArea of the current task environment.
#ifndef KESTRVOL_CATALOGUE_HANDLER_H
#define KESTRVOL_CATALOGUE_HANDLER_H

#include "catalogue/work_area.h"

namespace kv {

extern "C" void* KV_CDECL module_handler(int32_t type);

// The host task environment of the current task, or null when the host's
// answers lead nowhere.
HostTaskEnvironment* current_environment();

// The WorkArea of the current task environment, or null when no handler call
// has created it there.
WorkArea* current_work_area();

// Loads language L into the area (0 on success, 1 when a message lookup
// fails).
int32_t load_language(int32_t language, WorkArea* area);

}  // namespace kv

#endif
