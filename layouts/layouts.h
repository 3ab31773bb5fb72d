// The ten layout routines, in routine-table order, and the routine that
// stands in for a format whose language data name no routine.
#ifndef KESTRVOL_LAYOUTS_LAYOUTS_H
#define KESTRVOL_LAYOUTS_LAYOUTS_H

#include "contract/host_abi.h"

namespace kv {

uint32_t KV_CDECL layout_numeric_ymd(FormatRequest* request);        // 0
uint32_t KV_CDECL layout_month_abbrev_date(FormatRequest* request);  // 1
uint32_t KV_CDECL layout_weekday_number(FormatRequest* request);     // 2
uint32_t KV_CDECL layout_word_date(FormatRequest* request);          // 3
uint32_t KV_CDECL layout_weekday_word_date(FormatRequest* request);  // 4
uint32_t KV_CDECL layout_month_name(FormatRequest* request);         // 5
uint32_t KV_CDECL layout_month_year(FormatRequest* request);         // 6
uint32_t KV_CDECL layout_date_time(FormatRequest* request);          // 7
uint32_t KV_CDECL layout_weekday_name(FormatRequest* request);       // 8
uint32_t KV_CDECL layout_numeric_dmy(FormatRequest* request);        // 9

// The routine table, in the order the language data number the routines.
extern __attribute__((visibility("hidden"))) const LayoutRoutine kLayoutRoutines[kRoutineCount];

// Fills the field with stars and answers kStatusNotServed.
uint32_t KV_CDECL layout_not_served(FormatRequest* request);

}  // namespace kv

#endif
