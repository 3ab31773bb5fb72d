// Calling the host. Every service is reached by (vector, slot) through the
// host context; the call first marks the vector as used, so the mark is there
// even for a service that fails or never returns. One typed wrapper per
// service, named as the host names the service.
#ifndef KESTRVOL_MODULE_SERVICES_H
#define KESTRVOL_MODULE_SERVICES_H

#include "module/host_abi.h"

namespace kv {

// The context the host handed to mcn_main; null before that.
extern HostContext* g_host;

template <typename Fn>
inline Fn service_entry(ServiceNumber service) {
  HostContext* host = g_host;
  host->vector_use[service.vector] = 1;
  return reinterpret_cast<Fn>(host->vector_table[service.vector][service.slot]);
}

inline int32_t host_message_text(int32_t number, const uint8_t** text, int32_t* length) {
  return service_entry<HostMessageTextFn>(kHostMessageText)(kMessageTable, number, text, length);
}

inline HostTask* host_current_task() {
  return service_entry<HostCurrentTaskFn>(kHostCurrentTask)(1);
}

inline void host_fatal(int32_t detail) {
  service_entry<HostFatalFn>(kHostFatal)(kFatalNoMemory, detail);
}

inline int32_t host_format_missing(FormatRequest* request) {
  return service_entry<HostFormatMissingFn>(kHostFormatMissing)(request);
}

inline int32_t host_format_number(FormatRequest* request) {
  return service_entry<HostFormatNumberFn>(kHostFormatNumber)(request);
}

inline double host_date_part(double value) {
  return service_entry<HostDoubleFn>(kHostDatePart)(value);
}

inline int32_t host_date_to_ymd(double* year, double* month, double* day, double day_count) {
  return service_entry<HostDateToYmdFn>(kHostDateToYmd)(year, month, day, day_count);
}

inline double host_datetime_date(double seconds) {
  return service_entry<HostDoubleFn>(kHostDatetimeDate)(seconds);
}

inline double host_time_part(double seconds) {
  return service_entry<HostDoubleFn>(kHostTimePart)(seconds);
}

inline double host_hour(double seconds) {
  return service_entry<HostDoubleFn>(kHostHour)(seconds);
}

inline double host_minute(double seconds) {
  return service_entry<HostDoubleFn>(kHostMinute)(seconds);
}

inline double host_second(double seconds) {
  return service_entry<HostDoubleFn>(kHostSecond)(seconds);
}

// Memory is not a service: a pool is called directly.
inline void* pool_allocate(HostPool* pool, int32_t bytes) {
  return pool->allocate(pool, bytes, kPoolFlags);
}

}  // namespace kv

#endif
