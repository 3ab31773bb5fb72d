// The handler: sets up the module's blocks in the current task environment,
// loads the language, and answers with the format catalogue (type 1) or the
// routine list (type 2).
#include "catalogue/handler.h"

#include "catalogue/fixed_widths.h"
#include "contract/formats.h"
#include "catalogue/loader.h"
#include "layouts/layouts.h"
#include "contract/services.h"
#include "contract/walks.h"
#include "text/field.h"

namespace kv {

namespace {

// A block from a pool; a pool that gives nothing ends in the host's fatal
// exit, which does not return (null is answered should it return anyway).
void* allocate_or_fatal(HostPool* pool, int32_t bytes, int32_t fatal_detail) {
  void* block = pool ? pool_allocate(pool, bytes) : nullptr;
  if (!block) host_fatal(fatal_detail);
  return block;
}

// The ModuleSlot and WorkArea of the current environment, made on first use,
// with the language tables loaded.
WorkArea* set_up() {
  HostTaskEnvironment* environment = current_environment();
  if (!environment) return nullptr;
  if (!environment->module_slot) {
    void* block = allocate_or_fatal(work_pool(), sizeof(ModuleSlot), kFatalNoMemory);
    if (!block) return nullptr;
    environment->module_slot = static_cast<ModuleSlot*>(block);
  }
  void*& word = environment->module_slot->words[kWorkAreaWord];
  if (!word) {
    void* block = allocate_or_fatal(work_pool(), sizeof(WorkArea), kFatalNoMemory);
    if (!block) return nullptr;
    word = block;
    static_cast<WorkArea*>(block)->loaded_language = -1;
    clear_names(static_cast<WorkArea*>(block));
  }
  WorkArea* area = static_cast<WorkArea*>(word);
  if (load_language(kOwnLanguage, area) != 0) {
    // The failed load left part of its language in the tables; forget what
    // was loaded so that the fallback language is read in full.
    area->loaded_language = -1;
    load_language(kFallbackLanguage, area);
  }
  return area;
}

void fill_descriptors(WorkArea* area) {
  fill_bytes(reinterpret_cast<uint8_t*>(area->descriptors), sizeof(area->descriptors), 0);
  for (int k = 0; k < kFormatCount; ++k) {
    FormatDescriptor& d = area->descriptors[k];
    const int16_t* row = area->parameters[k];
    for (int i = 0; i < 8; ++i) d.name[i] = kFormatNames[k].bytes[i];
    d.format_kind = 1;
    d.min_width = row[1];
    d.max_width = row[3];
    d.default_width = row[5];
    apply_fixed_widths(k, &d.min_width, &d.max_width, &d.default_width);
    if (k == kHundfdt) {
      d.min_decimals = row[2];
      d.max_decimals = row[4];
      d.default_decimals = row[6];
    }
  }
}

}  // namespace

extern "C" void* KV_CDECL module_handler(int32_t type) {
  WorkArea* area = set_up();
  if (!area) return nullptr;
  if (type == kHandlerCatalogue) {
    fill_descriptors(area);
    void* block = allocate_or_fatal(g_host->result_pool, sizeof(FormatCatalogue), 0);
    if (!block) return nullptr;
    FormatCatalogue* catalogue = static_cast<FormatCatalogue*>(block);
    catalogue->count = kFormatCount;
    catalogue->descriptors = area->descriptors;
    return catalogue;
  }
  if (type == kHandlerRoutines) {
    for (int i = 0; i < kRoutineCount; ++i) area->routines[i] = kLayoutRoutines[i];
    void* block = allocate_or_fatal(g_host->result_pool, sizeof(RoutineList), 0);
    if (!block) return nullptr;
    RoutineList* list = static_cast<RoutineList*>(block);
    for (int k = 0; k < kFormatCount; ++k) {
      // A row naming no routine gets one that refuses every request, so the
      // routine table is never read outside its ten entries.
      const int16_t index = area->parameters[k][0];
      list->routines[k + 1] =
          index >= 0 && index < kRoutineCount ? area->routines[index] : layout_not_served;
    }
    return list;
  }
  return nullptr;
}

}  // namespace kv
