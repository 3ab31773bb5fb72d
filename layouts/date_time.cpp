#include "layouts/date_time.h"

#include "layouts/frame.h"
#include "layouts/month_abbrev_date_routine.h"
#include "layouts/layouts.h"
#include "contract/services.h"

namespace kv {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kSecondsPerHour = 3600.0;
constexpr double kSecondsPerMinute = 60.0;
constexpr double kLargestHour = 2147483647.0;
constexpr int32_t kMaxPower = 31;

const double kPowersOfTen[kMaxPower + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
    1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21,
    1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31,
};

// The rounding increment for d decimals, at index min(d, 30): half a unit
// of the last decimal and a little more, 5 / 10^(d + 1) + 0.00000001, as
// the division gives it (the compiler's double arithmetic is the same).
#define KV_INCREMENT(k) (5.0 / 1e##k + 0.00000001)
const double kRoundingIncrement[31] = {
    KV_INCREMENT(1),  KV_INCREMENT(2),  KV_INCREMENT(3),  KV_INCREMENT(4),  KV_INCREMENT(5),
    KV_INCREMENT(6),  KV_INCREMENT(7),  KV_INCREMENT(8),  KV_INCREMENT(9),  KV_INCREMENT(10),
    KV_INCREMENT(11), KV_INCREMENT(12), KV_INCREMENT(13), KV_INCREMENT(14), KV_INCREMENT(15),
    KV_INCREMENT(16), KV_INCREMENT(17), KV_INCREMENT(18), KV_INCREMENT(19), KV_INCREMENT(20),
    KV_INCREMENT(21), KV_INCREMENT(22), KV_INCREMENT(23), KV_INCREMENT(24), KV_INCREMENT(25),
    KV_INCREMENT(26), KV_INCREMENT(27), KV_INCREMENT(28), KV_INCREMENT(29), KV_INCREMENT(30),
    KV_INCREMENT(31),
};
#undef KV_INCREMENT

int32_t min32(int32_t a, int32_t b) { return a < b ? a : b; }

// Cut toward zero to 32 bits with room for one more: at most 2^31 - 2.
constexpr int32_t kLargestCount = 2147483646;
__attribute__((noinline)) int32_t cut_to_count_slow(double value) {
  const int32_t n = cut_to_int(value);
  return n < kLargestCount ? n : kLargestCount;
}
// The conversion's answer is the count unless it is -2^31 (its failure, or
// -2^31 itself, for the saturated cut) or 2^31 - 1 (to be capped): one
// unsigned test for both, n + 2^31 + 1 being 0 or 1 only for those two.
KV_ALWAYS_INLINE int32_t cut_to_count(double value) {
  const int32_t n = cut_to_int_or_min(value);
  if (__builtin_expect(static_cast<uint32_t>(n) + 0x80000001u >= 2u, 1)) return n;
  return cut_to_count_slow(value);
}

struct TimeOfDay {
  bool negative;
  double hours;    // may exceed 23 when the host's time part does
  int32_t minutes;
  double seconds;  // whole seconds rounded as below, and the fraction
};

// Steps from the second count to hours, minutes and seconds, with the carry
// of a second that the decimals round up.
KV_ALWAYS_INLINE TimeOfDay split_time(double value, int32_t d) {
  double s0 = remainder_of(value, kSecondsPerDay);
  if (s0 < 0) s0 += kSecondsPerDay;  // negative values count from the start of their day
  const double s1 = host_time_part(s0);
  TimeOfDay time = {};
  time.negative = s1 < 0;
  double s = __builtin_fabs(s1);
  double day_hours = 0.0;
  if (s >= kSecondsPerDay) {
    day_hours = cut_toward_zero(s / kSecondsPerDay) * 24.0;
    s = remainder_of(s, kSecondsPerDay);
  }

  // Half a unit of the last decimal, and a little more.
  const double r = kRoundingIncrement[min32(d, 30)];
  double carried_hour = 0.0;
  double carried_minute = 0.0;
  // s is |s1|: not below zero.
  if (remainder_of_unsigned(s, kSecondsPerHour) + r >= kSecondsPerHour) {
    carried_hour = 1.0;
    s -= remainder_of_unsigned(s, kSecondsPerHour);
  } else if (remainder_of_unsigned(s, kSecondsPerMinute) + r >= kSecondsPerMinute) {
    carried_minute = 1.0;
    s -= remainder_of_unsigned(s, kSecondsPerMinute);
  }

  time.hours = host_hour(s) + day_hours + carried_hour;
  if (time.hours > kLargestHour) return time;
  // The carry below adds one to the minutes and to the whole seconds. The
  // host answers both below 60; one that answers 2^31 - 1 or more (or an
  // infinity) has them capped at 2^31 - 2 first, so that the additions
  // stay inside 32 bits. Such minutes do not fit their two places (stars);
  // the seconds go to the host's number writer as the capped count plus
  // the rest (or its rounding).
  time.minutes = cut_to_count(host_minute(s) + carried_minute);
  const double seconds = host_second(s);
  int32_t whole = cut_to_count(seconds);
  double fraction = seconds - whole;
  bool grew = false;
  if (d == 0) {
    grew = fraction >= 0.5;
  } else {
    // Decimals beyond the table cannot round up a second anyway.
    const double power = kPowersOfTen[min32(d, kMaxPower)];
    const double scaled = power * fraction;
    grew = fraction > 0.9 && power - scaled < 1.0 && scaled - cut_toward_zero(scaled) > 0.4999999;
  }
  if (grew) {
    ++whole;
    fraction = 0.0;
    if (whole == 60) {
      whole = 0;
      if (++time.minutes == 60) {
        time.minutes = 0;
        time.hours += 1.0;
      }
    }
  }
  time.seconds = whole + fraction;
  return time;
}

// The seconds by the host's number writer: dd decimals in dd + 2 places,
// and one for the decimal point when dd > 0, at position place of the time
// text, which out points to; a leading blank of them made "0".
KV_ALWAYS_INLINE void put_seconds(double seconds, int32_t dd, int32_t place, uint8_t* out) {
  FormatRequest request;
  request.width = dd + 2 + (dd > 0 ? 1 : 0);
  request.decimals = dd;
  request.value = &seconds;
  request.host_word_1 = kSecondsRequestWord1;
  request.output = out;
  request.output_size = kBuiltRequestOutputSize - place;
  request.result_length = 0;
  request.host_word_2 = 0;
  request.host_word_3 = reinterpret_cast<uintptr_t>(main_service_record(g_host));
  request.host_word_4 = 0;
  // The place is blanked first, so that a host that writes less than the
  // width leaves blanks there. Up to 16 bytes in one store: the local text
  // has room behind the time area, and what lies there is not part of it.
  if (__builtin_expect(request.width <= 16, 1)) {
    const uint64_t blanks[2] = {0x2020202020202020ull, 0x2020202020202020ull};
    __builtin_memcpy(out, blanks, 16);
  } else {
    fill_blanks(out, request.width);
  }
  host_format_number(&request);
  if (out[0] == kBlank) out[0] = '0';
}

// Writes the time text into the time area of t bytes, right-aligned behind
// blanks (it is never longer than t), the first byte made "0" when it is a
// blank; or t stars when the hours do not fit the area.
//
// The usual time, hours 0 to 99 that are not negative, fills the area from
// its first byte as two-digit hours: the area is 2, 5 or 8 + d (+ 1 for the
// decimal point) bytes, the hours' text of e bytes (1 or 2) then leaves
// 2 - e blanks in front, of which the first becomes "0". So the seconds are
// at byte 6 of the area with all d decimals (t - (e + 4) - 3 is d, or d + 1
// when e is 1 and d > 0, or -1 or 0 when d is 0), and at e + 4 of the time
// text as their request states.
KV_ALWAYS_INLINE void compose_time(const TimeOfDay& time, int32_t t, int32_t d, uint8_t* area) {
  if (__builtin_expect(!time.negative && time.hours >= 0.0 && time.hours < 100.0, 1)) {
    const int32_t hour = static_cast<int32_t>(time.hours);
    const int32_t e = hour < 10 ? 1 : 2;
    __builtin_memcpy(area, kDigitPairs + 2 * hour, 2);
    if (t >= 5) {
      area[2] = ':';
      put_minutes(time.minutes, area + 3);
    }
    if (t >= 8) {
      area[5] = ':';
      put_seconds(time.seconds, d, e + 4, area + 6);
    }
    return;
  }
  uint8_t hours[12];
  int32_t e = 0;
  if (time.negative) hours[e++] = '-';
  e += put_hours(time.hours, hours + e);
  if (t < e) {
    fill_bytes(area, t, '*');
    return;
  }
  int32_t length = e;
  int32_t dd = 0;
  if (t >= e + 6) {
    dd = t - (e + 4) - 3;
    dd = dd > 0 ? min32(dd, d) : 0;
    length = e + 4 + dd + 2 + (dd > 0 ? 1 : 0);
  } else if (t >= e + 3) {
    length = e + 3;
  }
  uint8_t* const text = area + (t - length);
  fill_blanks(area, t - length);
  copy_bytes(text, hours, e);
  if (length > e) {
    text[e] = ':';
    put_minutes(time.minutes, text + e + 1);
  }
  if (length > e + 3) {
    text[e + 3] = ':';
    put_seconds(time.seconds, dd, e + 4, text + e + 4);
  }
  if (area[0] == kBlank) area[0] = '0';
}

// The date part's routine, as date_part_routine names it. The module's own
// table, which the catalogue copies into the WorkArea's: the WorkArea's
// is filled only by the routine list's call, which a host may not have made
// in this environment yet.
LayoutRoutine date_routine(const WorkArea* area) { return kLayoutRoutines[date_part_routine(area)]; }

// The date part by the date routine into the first bytes, then the time.
KV_ALWAYS_INLINE int32_t compose_date_time(const LayoutInput& in, uint8_t* local) {
  const FormatRequest* request = in.request;
  const int32_t abbrev_length = name_at(in.area, kNameMonthAbbrev + in.date.month_number).length;
  double day_count = in.date.day_count;
  const LayoutRoutine write_date = date_routine(in.area);
  const DateTimeAreas a =
      plan_date_time_areas(in.width, request->decimals, abbrev_length, [&](int32_t date_width) {
        FormatRequest date;
        date.width = date_width;
        date.decimals = 0;
        date.value = &day_count;
        date.host_word_1 = request->host_word_1;
        date.output = local;
        date.output_size = kBuiltRequestOutputSize;
        date.result_length = 0;
        date.host_word_2 = 0;
        date.host_word_3 = request->host_word_3;
        date.host_word_4 = 0;
        // The usual date routine runs in place: its own body, the same
        // steps and host calls as through the call; the day count is in
        // range (tested above) and the width 11 or 13.
        if (write_date == layout_month_abbrev_date)
          run_month_abbrev_date_built(&date);
        else
          write_date(&date);
        return local[date_width - 1];
      });
  local[a.time_start - 1] = kBlank;
  if (a.adds_stop) local[a.date_width] = '.';
  if (__builtin_expect(a.time_width > 0, 1)) {  // the usual request has a time
    const TimeOfDay time = split_time(in.date.value, a.decimals);
    if (time.hours > kLargestHour)
      fill_bytes(local + a.time_start, a.time_width, '*');
    else
      compose_time(time, a.time_width, a.decimals, local + a.time_start);
  }
  return a.length;
}

}  // namespace

KV_ROUTINE uint32_t KV_CDECL layout_date_time(FormatRequest* request) {
  return run_layout<kReadsWorkArea | kSplitsDate | kCountsSeconds, compose_date_time>(request);
}

}  // namespace kv
