// The module's handler: the format catalogue (type 1) and the routine list
// (type 2) of the current task environment.
#ifndef KESTRVOL_CATALOGUE_HANDLER_H
#define KESTRVOL_CATALOGUE_HANDLER_H

#include "contract/host_abi.h"

namespace kv {

extern "C" void* KV_CDECL module_handler(int32_t type);

}  // namespace kv

#endif
