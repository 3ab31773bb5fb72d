#include "layouts/frame.h"

#include "catalogue/handler.h"
#include "layouts/layouts.h"
#include "module/services.h"

namespace kv {

namespace {

bool is_missing(double value) {
  uint64_t bits;
  __builtin_memcpy(&bits, &value, sizeof bits);
  return (static_cast<uint32_t>(bits >> 32) & 0x7ff00000u) == 0x7ff00000u;
}

uint32_t fill_stars(FormatRequest* request, uint32_t status) {
  const int32_t width = request->width > 0 ? request->width : 0;
  request->result_length = width;
  fill_bytes(request->output, width, '*');
  return status;
}

}  // namespace

bool frame_open(FormatRequest* request, unsigned options, Frame* frame, uint32_t* status) {
  if (!g_host) {
    *status = fill_stars(request, kStatusNotServed);
    return false;
  }
  const WorkArea* area = nullptr;
  if (options & kReadsWorkArea) {
    area = current_work_area();
    if (!area) {
      *status = fill_stars(request, kStatusNotServed);
      return false;
    }
  } else {
    host_current_task();  // asked as by every routine; the answer is not needed
  }
  const int32_t width = request->width > 0 ? request->width : 0;
  request->result_length = width;
  fill_bytes(request->output, width, kBlank);

  const double value = *request->value;
  if (is_missing(value)) {
    host_format_missing(request);
    *status = kStatusOk;
    return false;
  }
  double day_count = value;
  if (options & kCountsSeconds) day_count = host_datetime_date(value);
  if (day_count < kFirstDay || day_count > kLastDay) {
    fill_bytes(request->output, width, '*');
    *status = kStatusOutOfRange;
    return false;
  }
  frame->request = request;
  frame->field = request->output;
  frame->width = width;
  frame->value = value;
  frame->day_count = day_count;
  frame->area = area;
  frame->year = frame->month = frame->day = 0.0;
  if (options & kSplitsDate) {
    const double part = host_date_part(day_count);
    if (host_date_to_ymd(&frame->year, &frame->month, &frame->day, part) != 0) {
      *request->value = g_host->constants->missing_value;
      host_format_missing(request);
      *request->value = value;
      *status = kStatusSplitFailed;
      return false;
    }
  }
  return true;
}

uint32_t frame_close(const Frame& frame) {
  if (frame.width > 0 && frame.field[frame.width - 1] == kBlank)
    justify_right(frame.field, frame.width);
  return kStatusOk;
}

void Composer::bytes(const uint8_t* text, int32_t count) {
  const int32_t room = capacity - length;
  if (count > room) count = room;
  for (int32_t i = 0; i < count; ++i) start[length + i] = text[i];
  if (count > 0) length += count;
}

void Composer::number(double value, int32_t width, int32_t mode) {
  // The number writer uses at most width + 1 places (mode 1 adds a blank).
  if (capacity - length > width) {
    uint8_t* pos = start + length;
    put_number(pos, value, width, mode);
    length = static_cast<int32_t>(pos - start);
    return;
  }
  uint8_t digits[16];
  uint8_t* pos = digits;
  put_number(pos, value, width < 14 ? width : 14, mode);
  bytes(digits, static_cast<int32_t>(pos - digits));
}

void Composer::mapped(const Name& n, const uint8_t* mapping) {
  if (n.length <= 0) return;
  byte(n.text[0]);
  for (int32_t i = 1; i < n.length && length < capacity; ++i) start[length++] = mapping[n.text[i]];
}

uint32_t KV_CDECL layout_not_served(FormatRequest* request) {
  return fill_stars(request, kStatusNotServed);
}

}  // namespace kv
