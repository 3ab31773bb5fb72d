// The frame every layout routine runs around its compose step: find the
// WorkArea, hand missing values to the host, refuse values outside the date
// range, split the date; at the end write the composed text into the field,
// right-justified. Routines differ in it only by the options they open it
// with; run_layout is the one wrapper that does both ends.
#ifndef KESTRVOL_LAYOUTS_FRAME_H
#define KESTRVOL_LAYOUTS_FRAME_H

#include "contract/date_range.h"
#include "contract/services.h"
#include "contract/walks.h"
#include "contract/work_area.h"
#include "layouts/compose.h"
#include "layouts/text_builder.h"
#include "text/field.h"

namespace kv {

enum FrameOption : unsigned {
  kReadsWorkArea = 1,  // reads names or settings; without a WorkArea it is not served
  kSplitsDate = 2,     // asks the host for year, month and day
  kCountsSeconds = 4,  // range and split work on host_datetime_date (value)
  // A request the module built itself (the date and time's date request):
  // its width is 1 or more and its value a day count that passed the range
  // test, and no host service has been handed it, so the width's clamp and
  // the missing and range tests are left out; they would always pass.
  kBuiltInRange = 8,
};

struct Frame {
  uint8_t* field;
  LayoutInput in;
};

// The frame's endings other than the layout, out of line: each writes the
// field as the frame says and answers the status.
uint32_t frame_not_served(FormatRequest* request);
uint32_t frame_missing(FormatRequest* request, int32_t width);
uint32_t frame_out_of_range(FormatRequest* request, int32_t width);
// The split failed: the value at that moment is kept, the missing-value
// constant handed to host_format_missing in its place, and the value put
// back.
uint32_t frame_split_failed(FormatRequest* request);

inline bool is_missing(double value) {
  uint64_t bits;
  __builtin_memcpy(&bits, &value, sizeof bits);
  return (static_cast<uint32_t>(bits >> 32) & 0x7ff00000u) == 0x7ff00000u;
}

// Runs the frame up to and including the split. Answers true when the
// routine is to write its layout; otherwise the routine returns *status.
// Inline, so that each routine gets the frame of its own options only.
//
// Widths below 1 are served as an empty field: nothing is written or read
// outside it, result_length is 0, and the status is what any width gives
// (0, or the range and split failures).
//
// The field is not blanked on the way to the layout: the routine composes
// its text elsewhere and frame_finish writes every byte of the field once.
KV_ALWAYS_INLINE bool frame_open(FormatRequest* request, unsigned options,
                                                      Frame* frame, uint32_t* status) {
  // g_host is set only by mcn_main: read once, it stays in a register
  // across the host calls instead of being loaded again after each.
  HostContext* const host = g_host;
  if (!host) {
    *status = frame_not_served(request);
    return false;
  }
  const WorkArea* area = nullptr;
  if (options & kReadsWorkArea) {
    area = current_work_area(host);
    if (!area) {
      *status = frame_not_served(request);
      return false;
    }
  } else {
    host_current_task(host);  // asked as by every routine; the answer is not needed
  }
  const int32_t width = (options & kBuiltInRange) || request->width > 0 ? request->width : 0;
  request->result_length = width;

  const double value = *request->value;
  double day_count = value;
  if (options & kBuiltInRange) {
    // In range and not missing by construction: nothing to test.
  } else if (options & kCountsSeconds) {
    // The missing value first: it is not handed to host_datetime_date.
    if (is_missing(value)) {
      *status = frame_missing(request, width);
      return false;
    }
    day_count = host_datetime_date(value, host);
    if (day_count < kFirstDay || day_count > kLastDay) {
      *status = frame_out_of_range(request, width);
      return false;
    }
  } else if (!(value >= kFirstDay && value <= kLastDay)) {
    // One test for both: a missing value (a not-a-number or an infinity)
    // is never inside the range, and is told apart only here.
    *status = is_missing(value) ? frame_missing(request, width)
                                : frame_out_of_range(request, width);
    return false;
  }
  LayoutInput& in = frame->in;
  in.area = area;
  in.request = request;
  in.date.month_number = 0;
  in.date.year = in.date.month = in.date.day = 0.0;
  if (options & kSplitsDate) {
    // The host writes year, month and day when it answers 0 (and they are
    // read only then), so they are not set before the call.
    double ymd[3];
    const double part = host_date_part(day_count, host);
    const int32_t answer = host_date_to_ymd(&ymd[0], &ymd[1], &ymd[2], part, host);
    if (answer != 0) {
      *status = frame_split_failed(request);
      return false;
    }
    // A month that is not 1 to 12 once cut toward zero (also a not-a-number)
    // is a split that failed: the month indexes the name table.
    const int32_t month_number = cut_to_int_or_min(ymd[1]);
    if (static_cast<uint32_t>(month_number) - 1u > 11u) {
      *status = frame_split_failed(request);
      return false;
    }
    in.date.year = ymd[0];
    in.date.month = ymd[1];
    in.date.day = ymd[2];
    in.date.month_number = month_number;
  }
  // What follows the host calls is read again rather than kept across them:
  // fewer registers to save. The value is the caller's, which no host
  // service is handed; the width is the result length set above.
  in.date.value = (options & kCountsSeconds) ? value : *request->value;
  in.date.day_count = (options & kCountsSeconds) ? day_count : in.date.value;
  in.width = request->result_length;
  in.mapping = host->char_mapping;
  frame->field = request->output;
  return true;
}

// copy_bytes for the field's copy of at most kTextPad bytes: 16-byte steps
// that may overlap, no loop.
inline void copy_field(uint8_t* destination, const uint8_t* source, int32_t count) {
  if (count >= 16) {
    const int32_t last = count - 16;
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + last));
    if (count > 32) {
      const int32_t middle = count > 48 ? 32 : last - 16;
      __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16));
      __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + middle));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 16), c);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + middle), e);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + last), b);
    return;
  }
  if (count >= 8) {
    uint64_t head, tail;
    __builtin_memcpy(&head, source, 8);
    __builtin_memcpy(&tail, source + count - 8, 8);
    __builtin_memcpy(destination, &head, 8);
    __builtin_memcpy(destination + count - 8, &tail, 8);
    return;
  }
  copy_bytes(destination, source, count);
}

// The layout's end: writes the field as blanking it, placing the text's
// first w bytes from its first byte and right-justifying it when its last
// byte is a blank would leave it. That is always the text cut to w bytes,
// without its leading and trailing blanks, at the field's right end behind
// blanks (an all-blank text leaves a blank field). Returns 0.
//
// A text that fits is copied with the blanks in front of it, in one copy of
// w bytes: the leading blanks of the text and the pad are blanks alike.
inline uint32_t frame_finish(const Frame& frame, const LayoutText& layout, int32_t length) {
  const int32_t w = frame.in.width;
  uint8_t* const field = frame.field;
  const uint8_t* text = layout.text();
  if (length <= w && w <= kTextPad) {
    // The byte before the text is a blank of the pad (and when length is 0
    // there is no text): one test for the usual last byte, not a blank.
    const uint8_t* end = text + length;
    if (end[-1] == kBlank && length > 0) {
      do --end;
      while (end > text && end[-1] == kBlank);
    }
    copy_field(field, end - w, w);
    return kStatusOk;
  }
  place_in_field(text, length, field, w);
  return kStatusOk;
}

// Every routine is defined KV_ROUTINE: flattened, so that the frame, its
// compose step and the text builder's steps are all inlined into it.
#define KV_ROUTINE __attribute__((flatten))

// The one wrapper of every routine: the frame with the routine's options,
// its compose step on the frame's numbers into a LayoutText, and the end.
template <unsigned kOptions, int32_t (*kCompose)(const LayoutInput&, uint8_t*)>
KV_ALWAYS_INLINE uint32_t run_layout(FormatRequest* request) {
  Frame f;
  uint32_t status;
  if (!frame_open(request, kOptions, &f, &status)) return status;
  LayoutText local;
  const int32_t length = kCompose(f.in, local.start());
  local.blank_pad(f.in.width);
  return frame_finish(f, local, length);
}

}  // namespace kv

#endif
