/* A sample host for the kestrvol format module, in C, from kestrvol.h alone.
 *
 * It lays out the host context and every host object the module reads,
 * offers the services at their vectors and slots, loads the module
 * (LoadLibrary on Windows, dlopen elsewhere), calls mcn_main, asks the
 * handler for the catalogue and the routine list, and then formats the
 * requests of standard input, one a line, in the protocol of kestrvol
 * batch:
 *
 *     FORMAT WIDTH DECIMALS VALUE       ->  SSSSSSSS [FIELD]
 *
 * Its choices are those of kestrvol's replacement host, so its fields are
 * the ones the conformance kit expects: day 0 is 1 January 1960 (proleptic
 * Gregorian), the date part cuts a fraction of a day toward zero, the
 * number writer is printf's "%*.*f", the missing-value text is "."
 * right-aligned. Its character mapping table is the identity unless
 * --mapping-table gives one (the kit's tool maps ISO 8859-2 to lower case;
 * the two differ only for language data with capitals after the first byte
 * of a month abbreviation). docs/abi.md gives every rule it follows.
 *
 * Build (C99 or later; on 32-bit x86 use SSE2 doubles, as the module does):
 *   cc -std=c99 -O2 -Wall -Wextra -Werror -I include sample_host/sample_host.c -o sample-host -ldl -lm
 *   i686-w64-mingw32-gcc -std=c99 -O2 -msse2 -mfpmath=sse -Wall -Wextra -Werror \
 *     -I include sample_host/sample_host.c -o sample-host.exe
 *
 * Copyright (c) the kestrvol authors. MIT License (see LICENSE).
 */
#if defined(__MINGW32__) && !defined(__USE_MINGW_ANSI_STDIO)
#define __USE_MINGW_ANSI_STDIO 1 /* C99 printf: the same digits as glibc */
#endif
#if !defined(_WIN32) && !defined(_POSIX_C_SOURCE)
#define _POSIX_C_SOURCE 200809L /* dlopen */
#endif

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "kestrvol.h"

#define MAX_WIDTH 1000
#define MAX_LINE 4096
#define MAX_MESSAGES_FILE (16L * 1024 * 1024)

/* ------------------------------------------------------------------------
 * The host objects. Services receive no user data, so they are globals.
 * ------------------------------------------------------------------------ */
static KvServiceEntry g_vectors[3][KV_SLOT_LIMIT]; /* vectors 0, 30 and 155 */
static KvServiceEntry g_unserved[KV_SLOT_LIMIT];   /* every other vector */
static KvServiceEntry* g_vector_table[KV_VECTOR_COUNT];
static uint8_t g_vector_use[KV_VECTOR_COUNT];

static KvHostTask g_task; /* the one task, also the main task */
static KvHostTaskLink g_task_link;
static KvHostTaskEnvironment g_environment;
static KvHostServiceRecord g_service_record;
static KvHostServiceTables g_tables;
static KvHostLocaleLink g_locale_link;
static KvHostLocaleEntry g_locale_entry;
static KvHostLocaleOuter g_locale_outer;
static KvHostLocaleInner g_locale_inner;
static KvHostLocale g_locale;
static KvHostConstants g_constants;
static KvHostEncoding g_encoding;
static KvHostEncodingInfo g_encoding_info;
static KvHostPool g_work_pool, g_result_pool;
static uint8_t g_mapping[256], g_class[256];
static KvHostContext g_context;

/* Every block the pools give, so that the host can free them at the end:
 * the module frees nothing. */
typedef struct Block {
  struct Block* next;
  unsigned char pad[16 - sizeof(struct Block*)]; /* the block after it: 16-byte aligned */
} Block;
static Block* g_blocks;

typedef struct Message {
  int32_t number;
  int32_t length;
  const uint8_t* text;
} Message;
static Message* g_messages;
static size_t g_message_count;

/* ------------------------------------------------------------------------
 * Services
 * ------------------------------------------------------------------------ */
static int compare_messages(const void* a, const void* b) {
  const Message* x = (const Message*)a;
  const Message* y = (const Message*)b;
  return (x->number > y->number) - (x->number < y->number);
}

/* 0 and the text for a message the host has; -1 (the module then loads its
 * fallback language) for any other. The module copies the text during the
 * handler call. */
static int32_t KV_CDECL host_message_text(int32_t table, int32_t number, const uint8_t** text,
                                          int32_t* length) {
  Message key;
  const Message* found;
  if (table != KV_MESSAGE_TABLE || text == NULL || length == NULL) return -1;
  key.number = number;
  found = (const Message*)bsearch(&key, g_messages, g_message_count, sizeof *g_messages,
                                  compare_messages);
  if (found == NULL) return -1;
  *text = found->text;
  *length = found->length;
  return 0;
}

/* Never returns to the module. */
static void KV_CDECL host_fatal(int32_t code, int32_t detail) {
  fprintf(stderr, "sample host: fatal error %ld (detail %ld)%s\n", (long)code, (long)detail,
          code == KV_FATAL_NO_MEMORY ? ": out of memory" : "");
  exit(70);
}

/* One thread, one task. A host with threads answers the calling thread's
 * task: the module asks at the start of every layout and handler call. */
static KvHostTask* KV_CDECL host_current_task(int32_t which) {
  (void)which;
  return &g_task;
}

/* The value as printf's "%*.*f" writes it, right-aligned in exactly width
 * bytes; width stars when the text is longer. */
static int32_t KV_CDECL host_format_number(KvFormatRequest* request) {
  char* text;
  int length;
  if (request == NULL) return -1;
  if (request->width < 1 || request->output == NULL || request->value == NULL) return 0;
  length = snprintf(NULL, 0, "%.*f", (int)request->decimals, *request->value);
  if (length < 0 || length > request->width) {
    memset(request->output, '*', (size_t)request->width);
    return 0;
  }
  text = (char*)malloc((size_t)length + 1);
  if (text == NULL) host_fatal(KV_FATAL_NO_MEMORY, 0);
  snprintf(text, (size_t)length + 1, "%.*f", (int)request->decimals, *request->value);
  memset(request->output, ' ', (size_t)(request->width - length));
  memcpy(request->output + (request->width - length), text, (size_t)length);
  free(text);
  return 0;
}

/* The missing-value text: "." right-aligned in the field. */
static int32_t KV_CDECL host_format_missing(KvFormatRequest* request) {
  if (request == NULL) return -1;
  if (request->width < 1 || request->output == NULL) return 0;
  memset(request->output, ' ', (size_t)request->width - 1);
  request->output[request->width - 1] = '.';
  return 0;
}

/* s mod m with the sign of m, in [0, m). */
static double floor_mod(double s, double m) {
  double r = fmod(s, m);
  if (r < 0) {
    r += m;
    if (r >= m) r = nextafter(m, 0.0);
  }
  return r + 0.0; /* no negative zero */
}

/* The day of a second count rounds down: the time of day is counted from
 * the start of that day. */
static double KV_CDECL host_datetime_date(double seconds) { return floor(seconds / 86400.0); }
/* The whole day of a day count, cut toward zero as the module counts the
 * weekday and the two-digit year. */
static double KV_CDECL host_date_part(double day_count) { return trunc(day_count); }
static double KV_CDECL host_time_part(double seconds) { return seconds; }
static double KV_CDECL host_hour(double seconds) { return floor(seconds / 3600.0); }
static double KV_CDECL host_minute(double seconds) {
  return floor(floor_mod(seconds, 3600.0) / 60.0);
}
static double KV_CDECL host_second(double seconds) { return floor_mod(seconds, 60.0); }

/* Year, month and day of a day count, day 0 = 1 January 1960 (proleptic
 * Gregorian; the count of 400-year eras of 146097 days, day 719468 from 1
 * March of year 0 being 1 January 1970, 3653 days after day 0). */
static int32_t KV_CDECL host_date_to_ymd(double* year, double* month, double* day,
                                         double day_count) {
  long long z, era, day_of_era, year_of_era, day_of_year, shifted_month, y;
  if (year == NULL || month == NULL || day == NULL) return 1;
  if (!(fabs(day_count) <= 1099511627776.0)) return 1; /* 2^40; not-a-numbers too */
  z = (long long)floor(day_count) - 3653 + 719468;
  era = (z >= 0 ? z : z - 146096) / 146097;
  day_of_era = z - era * 146097;
  year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  shifted_month = (5 * day_of_year + 2) / 153; /* March = 0 */
  y = year_of_era + era * 400;
  *day = (double)(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  *month = (double)(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  *year = (double)(y + (*month <= 2 ? 1 : 0));
  return 0;
}

/* A zeroed block, kept until the host ends: the module frees nothing and
 * keeps the work pool's blocks as long as the task environment lives. */
static void* KV_CDECL pool_allocate(KvHostPool* pool, int32_t bytes, int32_t flags) {
  Block* block;
  (void)pool;
  (void)flags;
  if (bytes < 0) return NULL;
  block = (Block*)calloc(1, sizeof(Block) + (size_t)bytes);
  if (block == NULL) return NULL; /* the module then calls host_fatal */
  block->next = g_blocks;
  g_blocks = block;
  return block + 1;
}

static void KV_CDECL unserved(void) {
  fprintf(stderr, "sample host: the module called a service this host does not offer\n");
  abort();
}

/* ------------------------------------------------------------------------
 * The host context
 * ------------------------------------------------------------------------ */
static KvServiceEntry* vector(int number) {
  switch (number) {
    case 0: return g_vectors[0];
    case 30: return g_vectors[1];
    case 155: return g_vectors[2];
    default: return g_unserved;
  }
}

/* Casts between function pointer types through void (*)(void), which
 * converts to and from every one. */
#define SERVE(name, entry) \
  (vector(KV_##name##_VECTOR)[KV_##name##_SLOT] = (KvServiceEntry)(void (*)(void))(entry))

static void build_host(int highest_language, int double_byte, const uint8_t* mapping) {
  int v, s, b;
  for (v = 0; v < 3; ++v)
    for (s = 0; s < KV_SLOT_LIMIT; ++s) g_vectors[v][s] = unserved;
  for (s = 0; s < KV_SLOT_LIMIT; ++s) g_unserved[s] = unserved;
  for (v = 0; v < KV_VECTOR_COUNT; ++v) g_vector_table[v] = vector(v);
  SERVE(MESSAGE_TEXT, host_message_text);
  SERVE(FATAL, host_fatal);
  SERVE(CURRENT_TASK, host_current_task);
  SERVE(FORMAT_NUMBER, host_format_number);
  SERVE(FORMAT_MISSING, host_format_missing);
  SERVE(DATETIME_DATE, host_datetime_date);
  SERVE(HOUR, host_hour);
  SERVE(DATE_PART, host_date_part);
  SERVE(MINUTE, host_minute);
  SERVE(SECOND, host_second);
  SERVE(TIME_PART, host_time_part);
  SERVE(DATE_TO_YMD, host_date_to_ymd);

  /* The task, its environment (the module hangs its slot there), and the
   * main task's records: the work pool and the locale chain. */
  g_task.link = &g_task_link;
  g_task_link.environment = &g_environment;
  g_task.main_stand_in = &g_task;
  g_task.service_record = &g_service_record;
  g_service_record.tables = &g_tables;
  g_work_pool.allocate = pool_allocate;
  g_result_pool.allocate = pool_allocate;
  g_tables.work_pool = &g_work_pool;
  g_tables.locale_chain = &g_locale_link;
  g_locale_link.entry = &g_locale_entry;
  g_locale_entry.outer = &g_locale_outer;
  g_locale_outer.inner = &g_locale_inner;
  g_locale_inner.locale = &g_locale;
  g_locale.highest_language = (int16_t)highest_language;

  for (b = 0; b < 256; ++b) {
    g_mapping[b] = mapping ? mapping[b] : (uint8_t)b;
    g_class[b] = (b >= '0' && b <= '9') ? KV_DIGIT_CLASS : 0;
  }
  g_constants.missing_value = NAN;
  g_encoding_info.double_byte = 1;
  g_encoding.info = double_byte ? &g_encoding_info : NULL;

  g_context.vector_table = g_vector_table;
  g_context.vector_use = g_vector_use;
  g_context.main_task = &g_task;
  g_context.char_mapping = g_mapping;
  g_context.char_class = g_class;
  g_context.constants = &g_constants;
  g_context.result_pool = &g_result_pool;
  g_context.encoding = &g_encoding;
  g_context.current_task_holder = NULL;
}

/* ------------------------------------------------------------------------
 * The messages file: "N:TEXT" lines; empty lines and "#" lines ignored
 * ------------------------------------------------------------------------ */
static char* g_file_text;

static int read_messages(const char* path) {
  FILE* file = fopen(path, "rb");
  long size;
  size_t capacity = 0, line_number = 0;
  char *p, *end;
  if (file == NULL) {
    fprintf(stderr, "sample host: cannot read %s (%s)\n", path, strerror(errno));
    return -1;
  }
  if (fseek(file, 0, SEEK_END) != 0 || (size = ftell(file)) < 0 || size > MAX_MESSAGES_FILE ||
      fseek(file, 0, SEEK_SET) != 0) {
    fprintf(stderr, "sample host: %s: not a messages file of at most %ld bytes\n", path,
            MAX_MESSAGES_FILE);
    fclose(file);
    return -1;
  }
  g_file_text = (char*)malloc((size_t)size + 1);
  if (g_file_text == NULL || fread(g_file_text, 1, (size_t)size, file) != (size_t)size) {
    fprintf(stderr, "sample host: cannot read %s\n", path);
    fclose(file);
    return -1;
  }
  fclose(file);
  g_file_text[size] = '\n';
  end = g_file_text + size;
  for (p = g_file_text; p < end;) {
    char* line_end = (char*)memchr(p, '\n', (size_t)(end - p) + 1);
    char* text_end = line_end;
    char* colon;
    long number = 0;
    ++line_number;
    if (text_end > p && text_end[-1] == '\r') --text_end;
    if (text_end > p && *p != '#') {
      colon = (char*)memchr(p, ':', (size_t)(text_end - p));
      if (colon == NULL || colon == p || colon - p > 9 || strspn(p, "0123456789") != (size_t)(colon - p)) {
        fprintf(stderr, "sample host: %s:%lu: not a line N:TEXT\n", path,
                (unsigned long)line_number);
        return -1;
      }
      number = strtol(p, NULL, 10);
      if (g_message_count == capacity) {
        Message* grown;
        capacity = capacity ? capacity * 2 : 256;
        grown = (Message*)realloc(g_messages, capacity * sizeof *g_messages);
        if (grown == NULL) return -1;
        g_messages = grown;
      }
      g_messages[g_message_count].number = (int32_t)number;
      g_messages[g_message_count].text = (const uint8_t*)(colon + 1);
      g_messages[g_message_count].length = (int32_t)(text_end - colon - 1);
      ++g_message_count;
    }
    p = line_end + 1;
  }
  qsort(g_messages, g_message_count, sizeof *g_messages, compare_messages);
  for (capacity = 1; capacity < g_message_count; ++capacity) {
    if (g_messages[capacity].number == g_messages[capacity - 1].number) {
      fprintf(stderr, "sample host: %s: message %ld given twice\n", path,
              (long)g_messages[capacity].number);
      return -1;
    }
  }
  return 0;
}

/* A character mapping table of one's own: exactly 256 bytes. */
static int read_mapping(const char* path, uint8_t mapping[256]) {
  FILE* file = fopen(path, "rb");
  size_t got;
  if (file == NULL) {
    fprintf(stderr, "sample host: cannot read %s (%s)\n", path, strerror(errno));
    return -1;
  }
  got = fread(mapping, 1, 256, file);
  if (got != 256 || fgetc(file) != EOF) {
    fprintf(stderr, "sample host: %s: a mapping table is exactly 256 bytes\n", path);
    fclose(file);
    return -1;
  }
  fclose(file);
  return 0;
}

/* ------------------------------------------------------------------------
 * The module
 * ------------------------------------------------------------------------ */
static KvMcnMainFn load_module(const char* path) {
  KvMcnMainFn entry = NULL;
#ifdef _WIN32
  HMODULE library = LoadLibraryA(path);
  FARPROC address = library ? GetProcAddress(library, KV_EXPORT_NAME) : NULL;
  if (library == NULL) {
    fprintf(stderr, "sample host: cannot load %s (error %lu)\n", path,
            (unsigned long)GetLastError());
    return NULL;
  }
#else
  /* A name without a slash is a file of the current folder, not a library
   * for dlopen to search for. */
  char* local = (char*)malloc(strlen(path) + 3);
  void* library;
  void* address;
  if (local == NULL) return NULL;
  sprintf(local, "%s%s", strchr(path, '/') ? "" : "./", path);
  library = dlopen(local, RTLD_NOW | RTLD_LOCAL);
  free(local);
  address = library ? dlsym(library, KV_EXPORT_NAME) : NULL;
  if (library == NULL) {
    fprintf(stderr, "sample host: cannot load %s (%s)\n", path, dlerror());
    return NULL;
  }
#endif
  if (address == NULL) {
    fprintf(stderr, "sample host: %s has no export %s\n", path, KV_EXPORT_NAME);
    return NULL;
  }
  memcpy(&entry, &address, sizeof entry);
  return entry;
}

typedef struct Format {
  char name[9];
  KvLayoutRoutine routine;
} Format;

/* mcn_main, then the catalogue (type 1) and the routine list (type 2). */
static int start_module(KvMcnMainFn mcn_main, Format formats[KV_FORMAT_COUNT]) {
  const KvImageInformation* info = mcn_main(&g_context, 0);
  const KvModuleDescriptor* descriptor;
  const KvFormatCatalogue* catalogue;
  const KvRoutineList* routines;
  int k, n;
  if (info == NULL || info->magic != KV_IMAGE_MAGIC || info->module_list == NULL ||
      (descriptor = info->module_list[0]) == NULL || descriptor->handler == NULL) {
    fprintf(stderr, "sample host: the module's image information is not that of a format module\n");
    return -1;
  }
  catalogue = (const KvFormatCatalogue*)descriptor->handler(KV_HANDLER_CATALOGUE);
  routines = (const KvRoutineList*)descriptor->handler(KV_HANDLER_ROUTINES);
  if (catalogue == NULL || catalogue->count != KV_FORMAT_COUNT || routines == NULL) {
    fprintf(stderr, "sample host: the module gave no catalogue\n");
    return -1;
  }
  for (k = 0; k < KV_FORMAT_COUNT; ++k) {
    /* The name: 8 bytes, padded with blanks or zero bytes. */
    memcpy(formats[k].name, catalogue->descriptors[k].name, 8);
    for (n = 8; n > 0 && (formats[k].name[n - 1] == ' ' || formats[k].name[n - 1] == 0); --n) {
    }
    formats[k].name[n] = 0;
    formats[k].routine = routines->routines[k + 1];
  }
  return 0;
}

/* ------------------------------------------------------------------------
 * Requests
 * ------------------------------------------------------------------------ */
/* One line: 0 and the field written, or 1 and an error line. */
static int serve_line(char* line, unsigned long number, const Format formats[KV_FORMAT_COUNT]) {
  static uint8_t field[MAX_WIDTH];
  const char* separators = " \t";
  char* token[5];
  char* rest;
  int count = 0, k;
  long width, decimals;
  double value;
  KvFormatRequest request;
  uint32_t status;
  for (rest = strtok(line, separators); rest != NULL && count < 5;
       rest = strtok(NULL, separators))
    token[count++] = rest;
  if (count != 4) {
    fprintf(stderr, "error: %lu: give FORMAT WIDTH DECIMALS VALUE\n", number);
    return 1;
  }
  for (k = 0; k < KV_FORMAT_COUNT && strcmp(formats[k].name, token[0]) != 0; ++k) {
  }
  if (k == KV_FORMAT_COUNT) {
    fprintf(stderr, "error: %lu: unknown format \"%s\"\n", number, token[0]);
    return 1;
  }
  errno = 0;
  width = strtol(token[1], &rest, 10);
  if (*rest != 0 || errno != 0 || width < 1 || width > MAX_WIDTH) {
    fprintf(stderr, "error: %lu: the width is a number from 1 to %d\n", number, MAX_WIDTH);
    return 1;
  }
  decimals = strtol(token[2], &rest, 10);
  if (*rest != 0 || errno != 0 || decimals < INT32_MIN || decimals > INT32_MAX) {
    fprintf(stderr, "error: %lu: the decimals are a 32-bit integer\n", number);
    return 1;
  }
  value = strtod(token[3], &rest);
  if (*rest != 0 || rest == token[3]) {
    fprintf(stderr, "error: %lu: unreadable value \"%s\"\n", number, token[3]);
    return 1;
  }
  memset(&request, 0, sizeof request);
  request.width = (int32_t)width;
  request.decimals = (int32_t)decimals;
  request.value = &value;
  request.output = field;
  request.output_size = (int32_t)width;
  status = formats[k].routine(&request);
  printf("%08lx [", (unsigned long)status);
  fwrite(field, 1, (size_t)width, stdout);
  fputs("]\n", stdout);
  return 0;
}

static int usage(FILE* out, int status) {
  fputs("usage: sample-host [--highest-language N] [--double-byte] [--mapping-table FILE]\n"
        "                   MODULE MESSAGES\n"
        "Loads the kestrvol module MODULE (kestrvol.dll or kestrvol.so) with the\n"
        "language data of the messages file MESSAGES and formats the requests of\n"
        "standard input, one a line: FORMAT WIDTH DECIMALS VALUE. Writes one line a\n"
        "request, the status word in hex and the field: SSSSSSSS [FIELD].\n"
        "  --highest-language N  the host's highest language number (default 13)\n"
        "  --double-byte         the host's language text is double-byte\n"
        "  --mapping-table FILE  the character mapping table, 256 bytes (default: each\n"
        "                        byte maps to itself)\n"
        "Exit status: 0, 1 when a request line was bad, 2 when the host cannot start.\n",
        out);
  return status;
}

int main(int argc, char** argv) {
  Format formats[KV_FORMAT_COUNT];
  KvMcnMainFn mcn_main;
  char line[MAX_LINE + 2];
  unsigned long number = 0;
  long highest = KV_OWN_LANGUAGE;
  int double_byte = 0, bad = 0, i;
  uint8_t mapping[256];
  const char* mapping_path = NULL;
  const char* paths[2];
  int path_count = 0;
  for (i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) return usage(stdout, 0);
    if (strcmp(argv[i], "--double-byte") == 0) {
      double_byte = 1;
    } else if (strcmp(argv[i], "--highest-language") == 0 && i + 1 < argc) {
      char* end;
      errno = 0;
      highest = strtol(argv[++i], &end, 10);
      if (*end != 0 || errno != 0 || highest < INT16_MIN || highest > INT16_MAX) {
        fprintf(stderr, "sample host: --highest-language takes a number from %d to %d\n",
                INT16_MIN, INT16_MAX);
        return 2;
      }
    } else if (strcmp(argv[i], "--mapping-table") == 0 && i + 1 < argc) {
      mapping_path = argv[++i];
    } else if (argv[i][0] == '-' || path_count == 2) {
      return usage(stderr, 2);
    } else {
      paths[path_count++] = argv[i];
    }
  }
  if (path_count != 2) return usage(stderr, 2);
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (mapping_path != NULL && read_mapping(mapping_path, mapping) != 0) return 2;
  build_host((int)highest, double_byte, mapping_path ? mapping : NULL);
  if (read_messages(paths[1]) != 0) return 2;
  mcn_main = load_module(paths[0]);
  if (mcn_main == NULL || start_module(mcn_main, formats) != 0) return 2;

  while (fgets(line, sizeof line, stdin) != NULL) {
    size_t length = strlen(line);
    ++number;
    if (length > 0 && line[length - 1] == '\n') {
      line[--length] = 0;
    } else if (length > MAX_LINE) {
      int c;
      while ((c = getchar()) != EOF && c != '\n') {
      }
      fprintf(stderr, "error: %lu: longer than %d bytes\n", number, MAX_LINE);
      bad = 1;
      continue;
    }
    if (length > 0 && line[length - 1] == '\r') line[--length] = 0;
    bad |= serve_line(line, number, formats);
  }
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fprintf(stderr, "sample host: cannot write the output\n");
    return 2;
  }
  while (g_blocks != NULL) {
    Block* next = g_blocks->next;
    free(g_blocks);
    g_blocks = next;
  }
  free(g_messages);
  free(g_file_text);
  return bad;
}
