// The frame's endings that are not the layout, and the routine of a row
// naming no routine.
#include "layouts/frame.h"

#include "layouts/layouts.h"
#include "contract/services.h"

namespace kv {

namespace {

// Serves endings reached before frame_open has clamped the width or set result_length, so it does
// both itself: a width of -3 gives length 0 and no stars.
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

// A missing value counts as served: the status is kStatusOk, and the field is blanked before the
// host gets the request.
uint32_t frame_missing(FormatRequest* request, int32_t width) {
  fill_bytes(request->output, width, kBlank);
  host_format_missing(request);
  return kStatusOk;
}

uint32_t frame_out_of_range(FormatRequest* request, int32_t width) {
  fill_bytes(request->output, width, '*');
  return kStatusOutOfRange;
}

uint32_t frame_split_failed(FormatRequest* request) {
  // frame_open stored the clamped width here before the split, so it is not negative even when
  // request->width is.
  const int32_t width = request->result_length;
  const double value = *request->value;
  fill_bytes(request->output, width, kBlank);
  *request->value = g_host->constants->missing_value;
  host_format_missing(request);
  *request->value = value;
  return kStatusSplitFailed;
}

uint32_t KV_CDECL layout_not_served(FormatRequest* request) {
  return fill_stars(request, kStatusNotServed);
}

}  // namespace kv
