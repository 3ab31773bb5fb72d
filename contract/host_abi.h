// The boundary between the module and its host, in one place.
//
// Every record that crosses the boundary, the service numbers, the service
// signatures and the status words live here. The module and the replacement
// host both include this file, so the two sides cannot drift apart.
//
// Offsets are given for the 32-bit build, where the host lays its records out
// exactly as below (checked by static_assert at the end). In the 64-bit build
// every pointer-sized field widens to 8 bytes; nothing else changes.
#ifndef KESTRVOL_CONTRACT_HOST_ABI_H
#define KESTRVOL_CONTRACT_HOST_ABI_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define KV_CDECL __attribute__((cdecl))
#else
#define KV_CDECL
#endif

namespace kv {

// ---------------------------------------------------------------------------
// Status words
// ---------------------------------------------------------------------------
constexpr uint32_t kStatusOk = 0;
constexpr uint32_t kStatusOutOfRange = 0x8001d815;   // value outside the date range
constexpr uint32_t kStatusSplitFailed = 0x8001d814;  // host could not split the date
// The module's own word for a request it cannot serve: a layout call in a
// task environment that no catalogue call has set up, or a format whose
// language data name no routine (routine index outside 0 to 9). The field
// holds stars.
constexpr uint32_t kStatusNotServed = 0x8001d816;

// Flags for every pool allocation.
constexpr int32_t kPoolFlags = 0x2006;
// Code handed to host_fatal when a pool gives no memory.
constexpr int32_t kFatalNoMemory = 1016;
// The host message table that holds the language data.
constexpr int32_t kMessageTable = 154;

// ---------------------------------------------------------------------------
// Layout requests
// ---------------------------------------------------------------------------
struct FormatRequest {
  int32_t width;          //  0: field width w in bytes
  int32_t decimals;       //  4: decimals asked for (date and time only)
  double* value;          //  8: day count or second count
  uintptr_t host_word_1;  // 12: copied into the date request of date and time
  uint8_t* output;        // 16: the output field, w bytes
  int32_t output_size;    // 20: caller's statement of the field size; unread
  int32_t result_length;  // 24: set to w by every routine
  uintptr_t host_word_2;  // 28: not read
  uintptr_t host_word_3;  // 32: copied into the date request of date and time
  uintptr_t host_word_4;  // 36: not read
};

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
struct FormatDescriptor {
  char name[8];
  uint8_t reserved[30];
  int16_t min_width;
  int16_t max_width;
  int16_t default_width;
  int16_t format_kind;
  int16_t min_decimals;
  int16_t max_decimals;
  int16_t default_decimals;
  uint8_t reserved_end[2];
};

constexpr int kFormatCount = 9;
constexpr int kRoutineCount = 10;

// Result of a type 1 handler call.
struct FormatCatalogue {
  int32_t count;                   // 9
  FormatDescriptor* descriptors;   // descriptor 0; the nine follow each other
};

// Result of a type 2 handler call: words 1 to 9 are the routines of formats
// 0 to 8; word 0 is left as the pool gave it.
struct RoutineList {
  LayoutRoutine routines[kFormatCount + 1];
};

typedef void*(KV_CDECL* ModuleHandler)(int32_t type);

// ---------------------------------------------------------------------------
// Static blocks the host reads
// ---------------------------------------------------------------------------
struct ModuleDescriptor {
  int16_t minus_one;       //  0: -1
  int16_t zero_2;          //  2: 0
  uint32_t word_4;         //  4: 1024
  uint32_t word_8;         //  8: 1024
  char name[8];            // 12: module name, no terminator
  uint32_t word_20;        // 20: 0
  ModuleHandler handler;   // 24: module_handler
  uint32_t word_28;        // 28: 1
  uint32_t word_32;        // 32: 0x25d3
  uint32_t word_36;        // 36: 0x0051e458
  uint32_t word_40;        // 40: 15
  uint32_t word_44;        // 44: 0
};

struct ImageInformation {
  char tag[24];                                  //  0
  uint32_t magic;                                // 24: 0xb0bdebed
  uint32_t format_word;                          // 28: 8
  char release[6];                               // 32
  char build[18];                                // 38
  char build_date[28];                           // 56
  const ModuleDescriptor* const* module_list;    // 84: ended by null
  const char* notice;                            // 88
  char serial[4];                                // 92: "001"
};

constexpr uint32_t kImageMagic = 0xb0bdebedu;

// ---------------------------------------------------------------------------
// Host objects, as far as the module reads them
// ---------------------------------------------------------------------------
struct HostPool;
typedef void*(KV_CDECL* PoolAllocate)(HostPool* pool, int32_t bytes, int32_t flags);

struct HostPool {
  PoolAllocate allocate;  // 0
};

struct ModuleSlot;

struct HostTaskEnvironment {
  void* reserved[23];
  ModuleSlot* module_slot;  // 92: the module's pointer slot
};

struct HostTaskLink {
  void* reserved[12];
  HostTaskEnvironment* environment;  // 48
};

struct HostLocale {
  uint8_t reserved[1120];
  int16_t highest_language;  // 1120
};

struct HostLocaleInner {
  void* reserved[14];
  HostLocale* locale;  // 56
};

struct HostLocaleOuter {
  void* reserved[15];
  HostLocaleInner* inner;  // 60
};

struct HostLocaleLink;

struct HostLocaleEntry {
  void* reserved_0[2];
  HostLocaleLink* next;    //  8: next element of the chain
  void* reserved_12[4];
  HostLocaleOuter* outer;  // 28
};

struct HostLocaleLink {
  void* reserved[4];
  HostLocaleEntry* entry;  // 16: null ends the search
};

struct HostServiceTables {
  void* reserved_0[4];
  HostLocaleLink* locale_chain;  // 16
  void* reserved_20;
  HostPool* work_pool;           // 24
};

struct HostServiceRecord {
  void* reserved[3];
  HostServiceTables* tables;  // 12
};

struct HostTask {
  HostTask* main_stand_in;                  //   0: main task only
  void* reserved_4[9];
  HostTaskLink* link;                       //  40
  void* reserved_44[25];
  HostServiceRecord* service_record;        // 144: main task only
};

struct HostConstants {
  uint8_t reserved[368];
  double missing_value;  // 368
};

struct HostEncodingInfo {
  uint8_t reserved[36];
  uint8_t double_byte;  // 36: non-zero for double-byte language text
};

struct HostEncoding {
  void* reserved[3];
  HostEncodingInfo* info;  // 12: null means single-byte text
};

typedef void(KV_CDECL* ServiceEntry)(void);

struct HostContext {
  ServiceEntry** vector_table;          //   0
  uint8_t* vector_use;                  //   4
  void* reserved_8[2];
  HostTask* main_task;                  //  16
  void* reserved_20[2];
  const uint8_t* char_mapping;          //  28
  const uint8_t* char_class;            //  32
  HostConstants* constants;             //  36
  HostPool* result_pool;                //  40
  void* reserved_44[2];
  HostEncoding* encoding;               //  52
  void* reserved_56[42];
  HostTask** current_task_holder;       // 224
};

constexpr uint8_t kDigitClass = 0x04;  // char_class mask of "0" to "9"

// ---------------------------------------------------------------------------
// Services by (vector, slot), with their signatures
// ---------------------------------------------------------------------------
struct ServiceNumber {
  uint16_t vector;
  uint16_t slot;
};

constexpr int kVectorCount = 156;  // vectors 0 to 155

//                                                   vector slot
constexpr ServiceNumber kHostMessageText{/*    */ 0, 95};
constexpr ServiceNumber kHostFatal{/*         */ 30, 4};
constexpr ServiceNumber kHostCurrentTask{/*   */ 30, 161};
constexpr ServiceNumber kHostFormatNumber{/*  */ 30, 184};
constexpr ServiceNumber kHostFormatMissing{/* */ 30, 186};
constexpr ServiceNumber kHostDatetimeDate{/*  */ 155, 3};
constexpr ServiceNumber kHostHour{/*          */ 155, 8};
constexpr ServiceNumber kHostDatePart{/*      */ 155, 9};
constexpr ServiceNumber kHostMinute{/*        */ 155, 12};
constexpr ServiceNumber kHostSecond{/*        */ 155, 15};
constexpr ServiceNumber kHostTimePart{/*      */ 155, 17};
constexpr ServiceNumber kHostDateToYmd{/*     */ 155, 21};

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

// ---------------------------------------------------------------------------
// Layout checks of the 32-bit build
// ---------------------------------------------------------------------------
#if UINTPTR_MAX == 0xffffffffu
static_assert(sizeof(FormatRequest) == 40, "FormatRequest");
static_assert(offsetof(FormatRequest, value) == 8, "FormatRequest.value");
static_assert(offsetof(FormatRequest, host_word_1) == 12, "FormatRequest.host_word_1");
static_assert(offsetof(FormatRequest, output) == 16, "FormatRequest.output");
static_assert(offsetof(FormatRequest, output_size) == 20, "FormatRequest.output_size");
static_assert(offsetof(FormatRequest, result_length) == 24, "FormatRequest.result_length");
static_assert(offsetof(FormatRequest, host_word_3) == 32, "FormatRequest.host_word_3");
static_assert(offsetof(FormatRequest, host_word_4) == 36, "FormatRequest.host_word_4");

static_assert(sizeof(FormatDescriptor) == 54, "FormatDescriptor");
static_assert(offsetof(FormatDescriptor, min_width) == 38, "FormatDescriptor.min_width");
static_assert(offsetof(FormatDescriptor, default_decimals) == 50, "FormatDescriptor.default_decimals");
static_assert(sizeof(FormatCatalogue) == 8, "FormatCatalogue");
static_assert(sizeof(RoutineList) == 40, "RoutineList");

static_assert(sizeof(ModuleDescriptor) == 48, "ModuleDescriptor");
static_assert(offsetof(ModuleDescriptor, name) == 12, "ModuleDescriptor.name");
static_assert(offsetof(ModuleDescriptor, handler) == 24, "ModuleDescriptor.handler");
static_assert(offsetof(ModuleDescriptor, word_44) == 44, "ModuleDescriptor.word_44");

static_assert(sizeof(ImageInformation) == 96, "ImageInformation");
static_assert(offsetof(ImageInformation, magic) == 24, "ImageInformation.magic");
static_assert(offsetof(ImageInformation, format_word) == 28, "ImageInformation.format_word");
static_assert(offsetof(ImageInformation, release) == 32, "ImageInformation.release");
static_assert(offsetof(ImageInformation, build) == 38, "ImageInformation.build");
static_assert(offsetof(ImageInformation, build_date) == 56, "ImageInformation.build_date");
static_assert(offsetof(ImageInformation, module_list) == 84, "ImageInformation.module_list");
static_assert(offsetof(ImageInformation, notice) == 88, "ImageInformation.notice");
static_assert(offsetof(ImageInformation, serial) == 92, "ImageInformation.serial");

static_assert(offsetof(HostContext, vector_table) == 0, "HostContext.vector_table");
static_assert(offsetof(HostContext, vector_use) == 4, "HostContext.vector_use");
static_assert(offsetof(HostContext, main_task) == 16, "HostContext.main_task");
static_assert(offsetof(HostContext, char_mapping) == 28, "HostContext.char_mapping");
static_assert(offsetof(HostContext, char_class) == 32, "HostContext.char_class");
static_assert(offsetof(HostContext, constants) == 36, "HostContext.constants");
static_assert(offsetof(HostContext, result_pool) == 40, "HostContext.result_pool");
static_assert(offsetof(HostContext, encoding) == 52, "HostContext.encoding");
static_assert(offsetof(HostContext, current_task_holder) == 224, "HostContext.current_task_holder");

static_assert(offsetof(HostTask, main_stand_in) == 0, "HostTask.main_stand_in");
static_assert(offsetof(HostTask, link) == 40, "HostTask.link");
static_assert(offsetof(HostTask, service_record) == 144, "HostTask.service_record");
static_assert(offsetof(HostTaskLink, environment) == 48, "HostTaskLink.environment");
static_assert(offsetof(HostTaskEnvironment, module_slot) == 92, "HostTaskEnvironment.module_slot");
static_assert(offsetof(HostServiceRecord, tables) == 12, "HostServiceRecord.tables");
static_assert(offsetof(HostServiceTables, locale_chain) == 16, "HostServiceTables.locale_chain");
static_assert(offsetof(HostServiceTables, work_pool) == 24, "HostServiceTables.work_pool");
static_assert(offsetof(HostLocaleLink, entry) == 16, "HostLocaleLink.entry");
static_assert(offsetof(HostLocaleEntry, next) == 8, "HostLocaleEntry.next");
static_assert(offsetof(HostLocaleEntry, outer) == 28, "HostLocaleEntry.outer");
static_assert(offsetof(HostLocaleOuter, inner) == 60, "HostLocaleOuter.inner");
static_assert(offsetof(HostLocaleInner, locale) == 56, "HostLocaleInner.locale");
static_assert(offsetof(HostLocale, highest_language) == 1120, "HostLocale.highest_language");
static_assert(offsetof(HostConstants, missing_value) == 368, "HostConstants.missing_value");
static_assert(offsetof(HostEncoding, info) == 12, "HostEncoding.info");
static_assert(offsetof(HostEncodingInfo, double_byte) == 36, "HostEncodingInfo.double_byte");
static_assert(offsetof(HostPool, allocate) == 0, "HostPool.allocate");
#endif

}  // namespace kv

#endif
