// Calling the host. Every service is reached by (vector, slot) through the
// host context; the call first marks the vector as used, so the mark is there
// even for a service that fails or never returns. One typed wrapper per
// service, named as the host names the service.
#ifndef KESTRVOL_CONTRACT_SERVICES_H
#define KESTRVOL_CONTRACT_SERVICES_H

#include "contract/host_abi.h"

namespace kv {

// The context the host handed to mcn_main; null before that.
extern __attribute__((visibility("hidden"))) HostContext* g_host;

// The entry of a service, its vector marked. frame_open reads g_host once
// and passes it on (g_host is only set by mcn_main), so that it is not
// loaded again after every call into the host; the context's vector table
// and use marks are read at each call.
template <typename Fn>
inline Fn service_entry(HostContext* host, ServiceNumber service) {
  host->vector_use[service.vector] = 1;
  return reinterpret_cast<Fn>(host->vector_table[service.vector][service.slot]);
}

// Each wrapper takes the context as its last argument, g_host unless the
// caller already holds it.
inline int32_t host_message_text(int32_t number, const uint8_t** text, int32_t* length,
                                 HostContext* host = g_host) {
  return service_entry<HostMessageTextFn>(host, kHostMessageText)(kMessageTable, number, text,
                                                                  length);
}

inline HostTask* host_current_task(HostContext* host = g_host) {
  return service_entry<HostCurrentTaskFn>(host, kHostCurrentTask)(kCurrentTaskWhich);
}

inline void host_fatal(int32_t detail, HostContext* host = g_host) {
  service_entry<HostFatalFn>(host, kHostFatal)(kFatalNoMemory, detail);
}

inline int32_t host_format_missing(FormatRequest* request, HostContext* host = g_host) {
  return service_entry<HostFormatMissingFn>(host, kHostFormatMissing)(request);
}

inline int32_t host_format_number(FormatRequest* request, HostContext* host = g_host) {
  return service_entry<HostFormatNumberFn>(host, kHostFormatNumber)(request);
}

inline double host_date_part(double value, HostContext* host = g_host) {
  return service_entry<HostDoubleFn>(host, kHostDatePart)(value);
}

inline int32_t host_date_to_ymd(double* year, double* month, double* day, double day_count,
                                HostContext* host = g_host) {
  return service_entry<HostDateToYmdFn>(host, kHostDateToYmd)(year, month, day, day_count);
}

inline double host_datetime_date(double seconds, HostContext* host = g_host) {
  return service_entry<HostDoubleFn>(host, kHostDatetimeDate)(seconds);
}

inline double host_time_part(double seconds, HostContext* host = g_host) {
  return service_entry<HostDoubleFn>(host, kHostTimePart)(seconds);
}

inline double host_hour(double seconds, HostContext* host = g_host) {
  return service_entry<HostDoubleFn>(host, kHostHour)(seconds);
}

inline double host_minute(double seconds, HostContext* host = g_host) {
  return service_entry<HostDoubleFn>(host, kHostMinute)(seconds);
}

inline double host_second(double seconds, HostContext* host = g_host) {
  return service_entry<HostDoubleFn>(host, kHostSecond)(seconds);
}

// Memory is not a service: a pool is called directly.
inline void* pool_allocate(HostPool* pool, int32_t bytes) {
  return pool->allocate(pool, bytes, kPoolFlags);
}

}  // namespace kv

#endif
