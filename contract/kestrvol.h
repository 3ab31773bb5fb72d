/* kestrvol.h: the binary interface of the kestrvol format module, for hosts.
 *
 * Every record that crosses the boundary between the module and its host,
 * every offset, service number, status word and constant a host needs. It
 * is plain C (C99 or later; C++ too) and the one source of these layouts:
 * the module is compiled against this very file, and the asserts at its
 * end hold the records to their 32-bit offsets.
 *
 * Offsets are those of the 32-bit Windows build (kestrvol.dll), where the
 * records are laid out exactly as below. In a 64-bit build every
 * pointer-sized field widens to 8 bytes; nothing else changes.
 *
 * docs/abi.md states the rules that go with these records: what the module
 * reads and writes, in which order it follows the host's pointers, who owns
 * which memory for how long, what may run at once.
 *
 * Copyright (c) the kestrvol authors. MIT License (see LICENSE).
 */
#ifndef KESTRVOL_H
#define KESTRVOL_H

#include <stddef.h>
#include <stdint.h>

/* Every function of the module and every host service uses the C calling
 * convention: arguments on the stack, removed by the caller. */
#if defined(_WIN32) && !defined(_WIN64)
#if defined(_MSC_VER)
#define KV_CDECL __cdecl
#else
#define KV_CDECL __attribute__((cdecl))
#endif
#else
#define KV_CDECL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------
 * Status words of a layout routine
 * ------------------------------------------------------------------------ */
#define KV_STATUS_OK 0x00000000u
/* The value lies outside the date range: the field holds stars. */
#define KV_STATUS_OUT_OF_RANGE 0x8001d815u
/* The host's split failed (or gave a month outside 1 to 12): the field
 * holds the host's missing-value text for its missing-value constant. */
#define KV_STATUS_SPLIT_FAILED 0x8001d814u
/* A request the module cannot serve: a layout call in a task environment no
 * handler call has set up, or a format whose language data name no routine
 * (routine index outside 0 to 9). The field holds stars. */
#define KV_STATUS_NOT_SERVED 0x8001d816u

/* ------------------------------------------------------------------------
 * Numbers the module hands the host
 * ------------------------------------------------------------------------ */
/* The flags of every pool allocation. */
#define KV_POOL_FLAGS 0x2006
/* The code handed to host_fatal when a pool gives no memory; its detail is
 * KV_FATAL_NO_MEMORY again for the ModuleSlot and WorkArea (work pool), 0
 * for a handler's result record (result pool). */
#define KV_FATAL_NO_MEMORY 1016
/* The argument of every host_current_task call. */
#define KV_CURRENT_TASK_WHICH 1
/* The host message table that holds the language data. */
#define KV_MESSAGE_TABLE 154

/* ------------------------------------------------------------------------
 * The language data: host message table 154
 * ------------------------------------------------------------------------
 * Language L owns the KV_MESSAGES_PER_LANGUAGE messages from
 * KV_FIRST_MESSAGE + KV_MESSAGES_PER_LANGUAGE * L on: parameter rows 0 to
 * 11, the month names, month abbreviations, weekday names, weekday
 * abbreviations, and the word message. The module asks for language
 * KV_OWN_LANGUAGE when the host's highest language is at least that, and
 * falls back to KV_FALLBACK_LANGUAGE. */
#define KV_FIRST_MESSAGE 39
#define KV_MESSAGES_PER_LANGUAGE 17
#define KV_OWN_LANGUAGE 13
#define KV_FALLBACK_LANGUAGE 0

/* ------------------------------------------------------------------------
 * The handler and the catalogue
 * ------------------------------------------------------------------------ */
#define KV_HANDLER_CATALOGUE 1 /* answers a KvFormatCatalogue */
#define KV_HANDLER_ROUTINES 2  /* answers a KvRoutineList */
#define KV_FORMAT_COUNT 9
#define KV_ROUTINE_COUNT 10

/* A layout request: one per value the host formats. */
typedef struct KvFormatRequest {
  int32_t width;          /*  0: field width w in bytes */
  int32_t decimals;       /*  4: decimals asked for (date and time only) */
  double* value;          /*  8: day count or second count */
  uintptr_t host_word_1;  /* 12: copied into the date request of date and time */
  uint8_t* output;        /* 16: the output field, w bytes */
  int32_t output_size;    /* 20: caller's statement of the field size; unread */
  int32_t result_length;  /* 24: set to w by every routine */
  uintptr_t host_word_2;  /* 28: not read */
  uintptr_t host_word_3;  /* 32: copied into the date request of date and time */
  uintptr_t host_word_4;  /* 36: not read */
} KvFormatRequest;

typedef uint32_t(KV_CDECL* KvLayoutRoutine)(KvFormatRequest* request);

typedef struct KvFormatDescriptor {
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
} KvFormatDescriptor;

/* Result of a type 1 handler call. */
typedef struct KvFormatCatalogue {
  int32_t count;                   /* 9 */
  KvFormatDescriptor* descriptors; /* descriptor 0; the nine follow each other */
} KvFormatCatalogue;

/* Result of a type 2 handler call: words 1 to 9 are the routines of formats
 * 0 to 8; word 0 is left as the pool gave it. */
typedef struct KvRoutineList {
  KvLayoutRoutine routines[KV_FORMAT_COUNT + 1];
} KvRoutineList;

typedef void*(KV_CDECL* KvModuleHandler)(int32_t type);

/* ------------------------------------------------------------------------
 * Static blocks the host reads
 * ------------------------------------------------------------------------ */
typedef struct KvModuleDescriptor {
  int16_t minus_one;       /*  0: -1 */
  int16_t zero_2;          /*  2: 0 */
  uint32_t word_4;         /*  4: 1024 */
  uint32_t word_8;         /*  8: 1024 */
  char name[8];            /* 12: module name, no terminator */
  uint32_t word_20;        /* 20: 0 */
  KvModuleHandler handler; /* 24: module_handler */
  uint32_t word_28;        /* 28: 1 */
  uint32_t word_32;        /* 32: 0x25d3 */
  uint32_t word_36;        /* 36: 0x0051e458 */
  uint32_t word_40;        /* 40: 15 */
  uint32_t word_44;        /* 44: 0 */
} KvModuleDescriptor;

typedef struct KvImageInformation {
  char tag[24];                                 /*  0 */
  uint32_t magic;                               /* 24: KV_IMAGE_MAGIC */
  uint32_t format_word;                         /* 28: 8 */
  char release[6];                              /* 32 */
  char build[18];                               /* 38 */
  char build_date[28];                          /* 56 */
  const KvModuleDescriptor* const* module_list; /* 84: ended by null */
  const char* notice;                           /* 88 */
  char serial[4];                               /* 92: "001" */
} KvImageInformation;

#define KV_IMAGE_MAGIC 0xb0bdebedu

/* The export, mcn_main. */
#define KV_EXPORT_NAME "mcn_main"

/* ------------------------------------------------------------------------
 * Host objects, as far as the module reads them
 * ------------------------------------------------------------------------ */
struct KvHostPool;
typedef void*(KV_CDECL* KvPoolAllocate)(struct KvHostPool* pool, int32_t bytes, int32_t flags);

typedef struct KvHostPool {
  KvPoolAllocate allocate; /* 0 */
} KvHostPool;

/* The module's block in a host task environment (from the work pool); only
 * word KV_WORK_AREA_WORD is the module's: its WorkArea, KV_WORK_AREA_SIZE
 * bytes on the 32-bit build (from the work pool too). */
#define KV_MODULE_SLOT_WORDS 22
#define KV_WORK_AREA_WORD 13
#define KV_WORK_AREA_SIZE 1504

typedef struct KvModuleSlot {
  void* words[KV_MODULE_SLOT_WORDS];
} KvModuleSlot;

typedef struct KvHostTaskEnvironment {
  void* reserved[23];
  KvModuleSlot* module_slot; /* 92: the module's pointer slot */
} KvHostTaskEnvironment;

typedef struct KvHostTaskLink {
  void* reserved[12];
  KvHostTaskEnvironment* environment; /* 48 */
} KvHostTaskLink;

typedef struct KvHostLocale {
  uint8_t reserved[1120];
  int16_t highest_language; /* 1120 */
} KvHostLocale;

typedef struct KvHostLocaleInner {
  void* reserved[14];
  KvHostLocale* locale; /* 56 */
} KvHostLocaleInner;

typedef struct KvHostLocaleOuter {
  void* reserved[15];
  KvHostLocaleInner* inner; /* 60 */
} KvHostLocaleOuter;

struct KvHostLocaleLink;

typedef struct KvHostLocaleEntry {
  void* reserved_0[2];
  struct KvHostLocaleLink* next; /*  8: next element of the chain */
  void* reserved_12[4];
  KvHostLocaleOuter* outer;      /* 28 */
} KvHostLocaleEntry;

typedef struct KvHostLocaleLink {
  void* reserved[4];
  KvHostLocaleEntry* entry; /* 16: null ends the search */
} KvHostLocaleLink;

typedef struct KvHostServiceTables {
  void* reserved_0[4];
  KvHostLocaleLink* locale_chain; /* 16 */
  void* reserved_20;
  KvHostPool* work_pool;          /* 24 */
} KvHostServiceTables;

typedef struct KvHostServiceRecord {
  void* reserved[3];
  KvHostServiceTables* tables; /* 12 */
} KvHostServiceRecord;

typedef struct KvHostTask {
  struct KvHostTask* main_stand_in;    /*   0: main task only */
  void* reserved_4[9];
  KvHostTaskLink* link;                /*  40 */
  void* reserved_44[25];
  KvHostServiceRecord* service_record; /* 144: main task only */
} KvHostTask;

typedef struct KvHostConstants {
  uint8_t reserved[368];
  double missing_value; /* 368 */
} KvHostConstants;

typedef struct KvHostEncodingInfo {
  uint8_t reserved[36];
  uint8_t double_byte; /* 36: non-zero for double-byte language text */
} KvHostEncodingInfo;

typedef struct KvHostEncoding {
  void* reserved[3];
  KvHostEncodingInfo* info; /* 12: null means single-byte text */
} KvHostEncoding;

typedef void(KV_CDECL* KvServiceEntry)(void);

typedef struct KvHostContext {
  KvServiceEntry** vector_table;    /*   0 */
  uint8_t* vector_use;              /*   4 */
  void* reserved_8[2];
  KvHostTask* main_task;            /*  16 */
  void* reserved_20[2];
  const uint8_t* char_mapping;      /*  28 */
  const uint8_t* char_class;        /*  32 */
  KvHostConstants* constants;       /*  36 */
  KvHostPool* result_pool;          /*  40 */
  void* reserved_44[2];
  KvHostEncoding* encoding;         /*  52 */
  void* reserved_56[42];
  KvHostTask** current_task_holder; /* 224 */
} KvHostContext;

#define KV_DIGIT_CLASS 0x04 /* char_class mask of "0" to "9" */

/* The current task that makes the module take the main task. */
#define KV_TASK_MAIN ((KvHostTask*)(uintptr_t)1)

/* ------------------------------------------------------------------------
 * Services by (vector, slot), with their signatures
 * ------------------------------------------------------------------------ */
typedef struct KvServiceNumber {
  uint16_t vector;
  uint16_t slot;
} KvServiceNumber;

#define KV_VECTOR_COUNT 156 /* vectors 0 to 155 */
#define KV_SLOT_LIMIT 187   /* every slot the module calls is below this */

/*                                  vector slot */
#define KV_MESSAGE_TEXT_VECTOR 0
#define KV_MESSAGE_TEXT_SLOT 95
#define KV_FATAL_VECTOR 30
#define KV_FATAL_SLOT 4
#define KV_CURRENT_TASK_VECTOR 30
#define KV_CURRENT_TASK_SLOT 161
#define KV_FORMAT_NUMBER_VECTOR 30
#define KV_FORMAT_NUMBER_SLOT 184
#define KV_FORMAT_MISSING_VECTOR 30
#define KV_FORMAT_MISSING_SLOT 186
#define KV_DATETIME_DATE_VECTOR 155
#define KV_DATETIME_DATE_SLOT 3
#define KV_HOUR_VECTOR 155
#define KV_HOUR_SLOT 8
#define KV_DATE_PART_VECTOR 155
#define KV_DATE_PART_SLOT 9
#define KV_MINUTE_VECTOR 155
#define KV_MINUTE_SLOT 12
#define KV_SECOND_VECTOR 155
#define KV_SECOND_SLOT 15
#define KV_TIME_PART_VECTOR 155
#define KV_TIME_PART_SLOT 17
#define KV_DATE_TO_YMD_VECTOR 155
#define KV_DATE_TO_YMD_SLOT 21

typedef int32_t(KV_CDECL* KvHostMessageTextFn)(int32_t table, int32_t number,
                                               const uint8_t** text, int32_t* length);
typedef void(KV_CDECL* KvHostFatalFn)(int32_t code, int32_t detail);
typedef KvHostTask*(KV_CDECL* KvHostCurrentTaskFn)(int32_t which);
typedef int32_t(KV_CDECL* KvHostFormatNumberFn)(KvFormatRequest* request);
typedef int32_t(KV_CDECL* KvHostFormatMissingFn)(KvFormatRequest* request);
/* datetime_date, hour, date_part, minute, second, time_part */
typedef double(KV_CDECL* KvHostDoubleFn)(double value);
typedef int32_t(KV_CDECL* KvHostDateToYmdFn)(double* year, double* month, double* day,
                                             double day_count);

/* The export. */
typedef KvImageInformation*(KV_CDECL* KvMcnMainFn)(KvHostContext* context, int32_t word);

#ifdef __cplusplus
}
#endif

/* ------------------------------------------------------------------------
 * Layout checks of the 32-bit build
 * ------------------------------------------------------------------------ */
#if defined(__cplusplus)
#define KV_STATIC_ASSERT(condition, name) static_assert(condition, #name)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define KV_STATIC_ASSERT(condition, name) _Static_assert(condition, #name)
#else
/* C99: an array type of negative size when the condition fails. */
#define KV_STATIC_ASSERT(condition, name) typedef char kv_assert_##name[(condition) ? 1 : -1]
#endif

#if UINTPTR_MAX == 0xffffffffu
KV_STATIC_ASSERT(sizeof(KvFormatRequest) == 40, FormatRequest);
KV_STATIC_ASSERT(offsetof(KvFormatRequest, value) == 8, FormatRequest_value);
KV_STATIC_ASSERT(offsetof(KvFormatRequest, host_word_1) == 12, FormatRequest_host_word_1);
KV_STATIC_ASSERT(offsetof(KvFormatRequest, output) == 16, FormatRequest_output);
KV_STATIC_ASSERT(offsetof(KvFormatRequest, output_size) == 20, FormatRequest_output_size);
KV_STATIC_ASSERT(offsetof(KvFormatRequest, result_length) == 24, FormatRequest_result_length);
KV_STATIC_ASSERT(offsetof(KvFormatRequest, host_word_3) == 32, FormatRequest_host_word_3);
KV_STATIC_ASSERT(offsetof(KvFormatRequest, host_word_4) == 36, FormatRequest_host_word_4);

KV_STATIC_ASSERT(sizeof(KvFormatDescriptor) == 54, FormatDescriptor);
KV_STATIC_ASSERT(offsetof(KvFormatDescriptor, min_width) == 38, FormatDescriptor_min_width);
KV_STATIC_ASSERT(offsetof(KvFormatDescriptor, default_decimals) == 50,
                 FormatDescriptor_default_decimals);
KV_STATIC_ASSERT(sizeof(KvFormatCatalogue) == 8, FormatCatalogue);
KV_STATIC_ASSERT(sizeof(KvRoutineList) == 40, RoutineList);

KV_STATIC_ASSERT(sizeof(KvModuleDescriptor) == 48, ModuleDescriptor);
KV_STATIC_ASSERT(offsetof(KvModuleDescriptor, name) == 12, ModuleDescriptor_name);
KV_STATIC_ASSERT(offsetof(KvModuleDescriptor, handler) == 24, ModuleDescriptor_handler);
KV_STATIC_ASSERT(offsetof(KvModuleDescriptor, word_44) == 44, ModuleDescriptor_word_44);

KV_STATIC_ASSERT(sizeof(KvImageInformation) == 96, ImageInformation);
KV_STATIC_ASSERT(offsetof(KvImageInformation, magic) == 24, ImageInformation_magic);
KV_STATIC_ASSERT(offsetof(KvImageInformation, format_word) == 28, ImageInformation_format_word);
KV_STATIC_ASSERT(offsetof(KvImageInformation, release) == 32, ImageInformation_release);
KV_STATIC_ASSERT(offsetof(KvImageInformation, build) == 38, ImageInformation_build);
KV_STATIC_ASSERT(offsetof(KvImageInformation, build_date) == 56, ImageInformation_build_date);
KV_STATIC_ASSERT(offsetof(KvImageInformation, module_list) == 84, ImageInformation_module_list);
KV_STATIC_ASSERT(offsetof(KvImageInformation, notice) == 88, ImageInformation_notice);
KV_STATIC_ASSERT(offsetof(KvImageInformation, serial) == 92, ImageInformation_serial);

KV_STATIC_ASSERT(sizeof(KvModuleSlot) == 88, ModuleSlot);

KV_STATIC_ASSERT(offsetof(KvHostContext, vector_table) == 0, HostContext_vector_table);
KV_STATIC_ASSERT(offsetof(KvHostContext, vector_use) == 4, HostContext_vector_use);
KV_STATIC_ASSERT(offsetof(KvHostContext, main_task) == 16, HostContext_main_task);
KV_STATIC_ASSERT(offsetof(KvHostContext, char_mapping) == 28, HostContext_char_mapping);
KV_STATIC_ASSERT(offsetof(KvHostContext, char_class) == 32, HostContext_char_class);
KV_STATIC_ASSERT(offsetof(KvHostContext, constants) == 36, HostContext_constants);
KV_STATIC_ASSERT(offsetof(KvHostContext, result_pool) == 40, HostContext_result_pool);
KV_STATIC_ASSERT(offsetof(KvHostContext, encoding) == 52, HostContext_encoding);
KV_STATIC_ASSERT(offsetof(KvHostContext, current_task_holder) == 224,
                 HostContext_current_task_holder);

KV_STATIC_ASSERT(offsetof(KvHostTask, main_stand_in) == 0, HostTask_main_stand_in);
KV_STATIC_ASSERT(offsetof(KvHostTask, link) == 40, HostTask_link);
KV_STATIC_ASSERT(offsetof(KvHostTask, service_record) == 144, HostTask_service_record);
KV_STATIC_ASSERT(offsetof(KvHostTaskLink, environment) == 48, HostTaskLink_environment);
KV_STATIC_ASSERT(offsetof(KvHostTaskEnvironment, module_slot) == 92,
                 HostTaskEnvironment_module_slot);
KV_STATIC_ASSERT(offsetof(KvHostServiceRecord, tables) == 12, HostServiceRecord_tables);
KV_STATIC_ASSERT(offsetof(KvHostServiceTables, locale_chain) == 16,
                 HostServiceTables_locale_chain);
KV_STATIC_ASSERT(offsetof(KvHostServiceTables, work_pool) == 24, HostServiceTables_work_pool);
KV_STATIC_ASSERT(offsetof(KvHostLocaleLink, entry) == 16, HostLocaleLink_entry);
KV_STATIC_ASSERT(offsetof(KvHostLocaleEntry, next) == 8, HostLocaleEntry_next);
KV_STATIC_ASSERT(offsetof(KvHostLocaleEntry, outer) == 28, HostLocaleEntry_outer);
KV_STATIC_ASSERT(offsetof(KvHostLocaleOuter, inner) == 60, HostLocaleOuter_inner);
KV_STATIC_ASSERT(offsetof(KvHostLocaleInner, locale) == 56, HostLocaleInner_locale);
KV_STATIC_ASSERT(offsetof(KvHostLocale, highest_language) == 1120, HostLocale_highest_language);
KV_STATIC_ASSERT(offsetof(KvHostConstants, missing_value) == 368, HostConstants_missing_value);
KV_STATIC_ASSERT(offsetof(KvHostEncoding, info) == 12, HostEncoding_info);
KV_STATIC_ASSERT(offsetof(KvHostEncodingInfo, double_byte) == 36, HostEncodingInfo_double_byte);
KV_STATIC_ASSERT(offsetof(KvHostPool, allocate) == 0, HostPool_allocate);
#endif

#endif /* KESTRVOL_H */
