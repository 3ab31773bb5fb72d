// The module's blocks inside a host task environment: the ModuleSlot hung in
// the environment's pointer slot and the WorkArea it leads to. Both come from
// the host work pool (zeroed) and live as long as the environment.
#ifndef KESTRVOL_CONTRACT_WORK_AREA_H
#define KESTRVOL_CONTRACT_WORK_AREA_H

#include "contract/host_abi.h"

namespace kv {

constexpr int kNameTextSize = 500;
constexpr int kNameCount = 45;
constexpr int kNameIndexSize = 64;
constexpr int kParameterRows = 12;
constexpr int kRowNumbers = 8;

// Name table entries with a fixed use.
constexpr int kNameMonth = 0;            // + month - 1
constexpr int kNameMonthAbbrev = 11;     // + month
constexpr int kNameWeekday = 24;         // + weekday index
constexpr int kNameWeekdayAbbrev = 31;   // + weekday index
constexpr int kNameAfterYearShort = 39;
constexpr int kNameAfterAbbrev = 40;
constexpr int kNameAfterYearLong = 42;
constexpr int kNameSeparator = 44;

struct WordDateSettings {
  int16_t year_mode;
  int16_t abbrev_width;
  int16_t month_width;
  int16_t short_width;
  int16_t long_width;
};

struct WeekDateSettings {
  int16_t year_mode;
  int16_t abbrev_width;
  int16_t weekday_width;
  int16_t short_width;
  int16_t medium_width;
  int16_t wide_width;
  int16_t long_width;
};

struct WorkArea {
  uint8_t name_text[kNameTextSize];
  uint8_t* name_index[kNameIndexSize];  // entry k points at the length byte of name k
  int16_t loaded_language;              // -1: nothing loaded
  WordDateSettings word_settings;
  WeekDateSettings week_settings;
  int16_t parameters[kParameterRows][kRowNumbers];
  LayoutRoutine routines[kRoutineCount];
  FormatDescriptor descriptors[kFormatCount];
};

// The ModuleSlot (contract/kestrvol.h): only word 13 is the module's, its
// WorkArea.
constexpr int kModuleSlotWords = KV_MODULE_SLOT_WORDS;
constexpr int kWorkAreaWord = KV_WORK_AREA_WORD;

#if UINTPTR_MAX == 0xffffffffu
static_assert(sizeof(WorkArea) == 1504, "WorkArea");
static_assert(sizeof(WorkArea) == KV_WORK_AREA_SIZE, "WorkArea: the size the header gives hosts");
static_assert(offsetof(WorkArea, name_index) == 500, "WorkArea.name_index");
static_assert(offsetof(WorkArea, loaded_language) == 756, "WorkArea.loaded_language");
static_assert(offsetof(WorkArea, word_settings) == 758, "WorkArea.word_settings");
static_assert(offsetof(WorkArea, week_settings) == 768, "WorkArea.week_settings");
static_assert(offsetof(WorkArea, parameters) == 782, "WorkArea.parameters");
static_assert(offsetof(WorkArea, routines) == 976, "WorkArea.routines");
static_assert(offsetof(WorkArea, descriptors) == 1016, "WorkArea.descriptors");
#endif

// A name of the table: its length and its first text byte.
struct Name {
  const uint8_t* text;
  int32_t length;
};

inline Name name_at(const WorkArea* area, int entry) {
  const uint8_t* p = area->name_index[entry];
  return Name{p + 1, p[0]};
}

// The last name start from which the name text still holds 16 bytes: a copy
// may read 16 bytes at once from there without leaving the name text.
inline const uint8_t* wide_copy_end(const WorkArea* area) {
  return area->name_text + kNameTextSize - 16;
}

}  // namespace kv

#endif
