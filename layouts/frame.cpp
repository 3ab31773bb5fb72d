#include "layouts/frame.h"

#include "layouts/layouts.h"
#include "module/services.h"

namespace kv {

namespace {

uint32_t fill_stars(FormatRequest* request, uint32_t status) {
  const int32_t width = request->width > 0 ? request->width : 0;
  request->result_length = width;
  fill_bytes(request->output, width, '*');
  return status;
}

}  // namespace

uint32_t frame_not_served(FormatRequest* request) {
  return fill_stars(request, kStatusNotServed);
}

uint32_t frame_missing(FormatRequest* request, int32_t width) {
  fill_bytes(request->output, width, kBlank);
  host_format_missing(request);
  return kStatusOk;
}

uint32_t frame_out_of_range(FormatRequest* request, int32_t width) {
  fill_bytes(request->output, width, '*');
  return kStatusOutOfRange;
}

uint32_t frame_split_failed(FormatRequest* request, int32_t width, double value) {
  fill_bytes(request->output, width, kBlank);
  *request->value = g_host->constants->missing_value;
  host_format_missing(request);
  *request->value = value;
  return kStatusSplitFailed;
}

uint8_t* number_at(uint8_t* pos, double value, int32_t width, int32_t mode) {
  put_number(pos, value, width, mode);
  return pos;
}

int32_t compose_number(uint8_t* start, int32_t capacity, int32_t length, double value,
                       int32_t width, int32_t mode) {
  // The number writer uses at most width + 1 places (mode 1 adds a blank).
  if (capacity - length > width) {
    uint8_t* pos = start + length;
    put_number(pos, value, width, mode);
    return static_cast<int32_t>(pos - start);
  }
  uint8_t digits[16];
  uint8_t* pos = digits;
  put_number(pos, value, width < 14 ? width : 14, mode);
  int32_t count = static_cast<int32_t>(pos - digits);
  if (count > capacity - length) count = capacity - length;
  if (count <= 0) return length;
  copy_bytes(start + length, digits, count);
  return length + count;
}

uint32_t KV_CDECL layout_not_served(FormatRequest* request) {
  return fill_stars(request, kStatusNotServed);
}

}  // namespace kv
