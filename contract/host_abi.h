// The boundary between the module and its host, in one place.
//
// The records, service numbers, signatures, status words and constants are
// those of the C header for hosts, contract/kestrvol.h, which holds them to
// their 32-bit offsets; this file gives them their C++ names in namespace
// kv. The module and the replacement host both include it, so the two sides
// and the header a host is written from cannot drift apart.
//
// Offsets are given for the 32-bit build, where the host lays its records out
// exactly as below. In the 64-bit build every pointer-sized field widens to 8
// bytes; nothing else changes.
#ifndef KESTRVOL_CONTRACT_HOST_ABI_H
#define KESTRVOL_CONTRACT_HOST_ABI_H

#include <stddef.h>
#include <stdint.h>

#include "contract/kestrvol.h"

namespace kv {

// ---------------------------------------------------------------------------
// Status words
// ---------------------------------------------------------------------------
constexpr uint32_t kStatusOk = KV_STATUS_OK;
constexpr uint32_t kStatusOutOfRange = KV_STATUS_OUT_OF_RANGE;   // value outside the date range
constexpr uint32_t kStatusSplitFailed = KV_STATUS_SPLIT_FAILED;  // host could not split the date
// The module's own word for a request it cannot serve: a layout call in a
// task environment that no catalogue call has set up, or a format whose
// language data name no routine (routine index outside 0 to 9). The field
// holds stars.
constexpr uint32_t kStatusNotServed = KV_STATUS_NOT_SERVED;

// Flags for every pool allocation.
constexpr int32_t kPoolFlags = KV_POOL_FLAGS;
// Code handed to host_fatal when a pool gives no memory.
constexpr int32_t kFatalNoMemory = KV_FATAL_NO_MEMORY;
// The host message table that holds the language data.
constexpr int32_t kMessageTable = KV_MESSAGE_TABLE;
// The argument of every host_current_task call.
constexpr int32_t kCurrentTaskWhich = KV_CURRENT_TASK_WHICH;

// ---------------------------------------------------------------------------
// Layout requests
// ---------------------------------------------------------------------------
typedef ::KvFormatRequest FormatRequest;

typedef uint32_t(KV_CDECL* LayoutRoutine)(FormatRequest* request);

// The requests the date and time builds: the date request to the date
// part's routine and the seconds request to host_format_number. Their
// output_size states a text of kBuiltRequestOutputSize bytes: the date
// request's whole, the seconds request's less the place of the seconds in
// the time text. No routine reads it.
constexpr int32_t kBuiltRequestOutputSize = 40;
// host_word_1 of the seconds request (the date request carries the
// caller's): the word the host's number service is handed there.
constexpr uintptr_t kSecondsRequestWord1 = 8;

// ---------------------------------------------------------------------------
// Catalogue records
// ---------------------------------------------------------------------------
typedef ::KvFormatDescriptor FormatDescriptor;

constexpr int kFormatCount = KV_FORMAT_COUNT;
constexpr int kRoutineCount = KV_ROUTINE_COUNT;

// The handler's types.
constexpr int32_t kHandlerCatalogue = KV_HANDLER_CATALOGUE;
constexpr int32_t kHandlerRoutines = KV_HANDLER_ROUTINES;

// Result of a type 1 handler call.
typedef ::KvFormatCatalogue FormatCatalogue;

// Result of a type 2 handler call: words 1 to 9 are the routines of formats
// 0 to 8; word 0 is left as the pool gave it.
typedef ::KvRoutineList RoutineList;

typedef void*(KV_CDECL* ModuleHandler)(int32_t type);

// ---------------------------------------------------------------------------
// Static blocks the host reads
// ---------------------------------------------------------------------------
typedef ::KvModuleDescriptor ModuleDescriptor;
typedef ::KvImageInformation ImageInformation;

constexpr uint32_t kImageMagic = KV_IMAGE_MAGIC;

// ---------------------------------------------------------------------------
// Host objects, as far as the module reads them
// ---------------------------------------------------------------------------
typedef ::KvPoolAllocate PoolAllocate;
typedef ::KvHostPool HostPool;
typedef ::KvModuleSlot ModuleSlot;
typedef ::KvHostTaskEnvironment HostTaskEnvironment;
typedef ::KvHostTaskLink HostTaskLink;
typedef ::KvHostLocale HostLocale;
typedef ::KvHostLocaleInner HostLocaleInner;
typedef ::KvHostLocaleOuter HostLocaleOuter;
typedef ::KvHostLocaleEntry HostLocaleEntry;
typedef ::KvHostLocaleLink HostLocaleLink;
typedef ::KvHostServiceTables HostServiceTables;
typedef ::KvHostServiceRecord HostServiceRecord;
typedef ::KvHostTask HostTask;
typedef ::KvHostConstants HostConstants;
typedef ::KvHostEncodingInfo HostEncodingInfo;
typedef ::KvHostEncoding HostEncoding;
typedef ::KvServiceEntry ServiceEntry;
typedef ::KvHostContext HostContext;

constexpr uint8_t kDigitClass = KV_DIGIT_CLASS;  // char_class mask of "0" to "9"

// ---------------------------------------------------------------------------
// Services by (vector, slot), with their signatures
// ---------------------------------------------------------------------------
typedef ::KvServiceNumber ServiceNumber;

constexpr int kVectorCount = KV_VECTOR_COUNT;  // vectors 0 to 155

constexpr ServiceNumber kHostMessageText{KV_MESSAGE_TEXT_VECTOR, KV_MESSAGE_TEXT_SLOT};
constexpr ServiceNumber kHostFatal{KV_FATAL_VECTOR, KV_FATAL_SLOT};
constexpr ServiceNumber kHostCurrentTask{KV_CURRENT_TASK_VECTOR, KV_CURRENT_TASK_SLOT};
constexpr ServiceNumber kHostFormatNumber{KV_FORMAT_NUMBER_VECTOR, KV_FORMAT_NUMBER_SLOT};
constexpr ServiceNumber kHostFormatMissing{KV_FORMAT_MISSING_VECTOR, KV_FORMAT_MISSING_SLOT};
constexpr ServiceNumber kHostDatetimeDate{KV_DATETIME_DATE_VECTOR, KV_DATETIME_DATE_SLOT};
constexpr ServiceNumber kHostHour{KV_HOUR_VECTOR, KV_HOUR_SLOT};
constexpr ServiceNumber kHostDatePart{KV_DATE_PART_VECTOR, KV_DATE_PART_SLOT};
constexpr ServiceNumber kHostMinute{KV_MINUTE_VECTOR, KV_MINUTE_SLOT};
constexpr ServiceNumber kHostSecond{KV_SECOND_VECTOR, KV_SECOND_SLOT};
constexpr ServiceNumber kHostTimePart{KV_TIME_PART_VECTOR, KV_TIME_PART_SLOT};
constexpr ServiceNumber kHostDateToYmd{KV_DATE_TO_YMD_VECTOR, KV_DATE_TO_YMD_SLOT};

typedef int32_t(KV_CDECL* HostMessageTextFn)(int32_t table, int32_t number, const uint8_t** text,
                                             int32_t* length);
typedef void(KV_CDECL* HostFatalFn)(int32_t code, int32_t detail);
typedef HostTask*(KV_CDECL* HostCurrentTaskFn)(int32_t which);
typedef int32_t(KV_CDECL* HostFormatNumberFn)(FormatRequest* request);
typedef int32_t(KV_CDECL* HostFormatMissingFn)(FormatRequest* request);
typedef double(KV_CDECL* HostDoubleFn)(double value);  // datetime_date, hour, date_part,
                                                      // minute, second, time_part
typedef int32_t(KV_CDECL* HostDateToYmdFn)(double* year, double* month, double* day,
                                           double day_count);

// The export.
typedef ImageInformation*(KV_CDECL* McnMainFn)(HostContext* context, int32_t word);

}  // namespace kv

#endif
