// Calling the host. Every service is reached by (vector, slot) through the
// host context; the call first marks the vector as used, so the mark is there
// even for a service that fails or never returns. One typed wrapper per
// service, named as the host names the service.
#ifndef KESTRVOL_MODULE_SERVICES_H
#define KESTRVOL_MODULE_SERVICES_H

#include "module/host_abi.h"

namespace kv {

// The context the host handed to mcn_main; null before that.
extern __attribute__((visibility("hidden"))) HostContext* g_host;

// The entry of a service, its vector marked. The layouts read g_host once
// and pass it on (g_host is only set by mcn_main), so that it is not loaded
// again after every call into the host; the context's vector table and use
// marks are read at each call.
template <typename Fn>
inline Fn service_entry(HostContext* host, ServiceNumber service) {
  host->vector_use[service.vector] = 1;
  return reinterpret_cast<Fn>(host->vector_table[service.vector][service.slot]);
}

template <typename Fn>
inline Fn service_entry(ServiceNumber service) {
  return service_entry<Fn>(g_host, service);
}

inline int32_t host_message_text(int32_t number, const uint8_t** text, int32_t* length) {
  return service_entry<HostMessageTextFn>(kHostMessageText)(kMessageTable, number, text, length);
}

inline HostTask* host_current_task(HostContext* host) {
  return service_entry<HostCurrentTaskFn>(host, kHostCurrentTask)(1);
}
inline HostTask* host_current_task() { return host_current_task(g_host); }

inline void host_fatal(int32_t detail) {
  service_entry<HostFatalFn>(kHostFatal)(kFatalNoMemory, detail);
}

inline int32_t host_format_missing(HostContext* host, FormatRequest* request) {
  return service_entry<HostFormatMissingFn>(host, kHostFormatMissing)(request);
}
inline int32_t host_format_missing(FormatRequest* request) { return host_format_missing(g_host, request); }

inline int32_t host_format_number(HostContext* host, FormatRequest* request) {
  return service_entry<HostFormatNumberFn>(host, kHostFormatNumber)(request);
}
inline int32_t host_format_number(FormatRequest* request) { return host_format_number(g_host, request); }

inline double host_date_part(HostContext* host, double value) {
  return service_entry<HostDoubleFn>(host, kHostDatePart)(value);
}
inline double host_date_part(double value) { return host_date_part(g_host, value); }

inline int32_t host_date_to_ymd(HostContext* host, double* year, double* month, double* day, double day_count) {
  return service_entry<HostDateToYmdFn>(host, kHostDateToYmd)(year, month, day, day_count);
}
inline int32_t host_date_to_ymd(double* year, double* month, double* day, double day_count) { return host_date_to_ymd(g_host, year, month, day, day_count); }

inline double host_datetime_date(HostContext* host, double seconds) {
  return service_entry<HostDoubleFn>(host, kHostDatetimeDate)(seconds);
}
inline double host_datetime_date(double seconds) { return host_datetime_date(g_host, seconds); }

inline double host_time_part(HostContext* host, double seconds) {
  return service_entry<HostDoubleFn>(host, kHostTimePart)(seconds);
}
inline double host_time_part(double seconds) { return host_time_part(g_host, seconds); }

inline double host_hour(HostContext* host, double seconds) {
  return service_entry<HostDoubleFn>(host, kHostHour)(seconds);
}
inline double host_hour(double seconds) { return host_hour(g_host, seconds); }

inline double host_minute(HostContext* host, double seconds) {
  return service_entry<HostDoubleFn>(host, kHostMinute)(seconds);
}
inline double host_minute(double seconds) { return host_minute(g_host, seconds); }

inline double host_second(HostContext* host, double seconds) {
  return service_entry<HostDoubleFn>(host, kHostSecond)(seconds);
}
inline double host_second(double seconds) { return host_second(g_host, seconds); }

// Memory is not a service: a pool is called directly.
inline void* pool_allocate(HostPool* pool, int32_t bytes) {
  return pool->allocate(pool, bytes, kPoolFlags);
}

}  // namespace kv

#endif
