// Routine 7: a second count as a date, a blank and the time of day. The
// date part is written by the routine that serves format 1; the time is
// composed here: hours, hours and minutes, or hours, minutes and seconds with
// up to the requested decimals, as the width allows, with a rounding of its
// own that carries a rounded-up second into the minutes and hours. The date
// is never advanced: a time that rounds past 23:59:59 is written as 24:00:00.
//
// Local text (80 bytes): [date area, 11 or 13][optional "."][" "][time area, t]
#include "catalogue/formats.h"
#include "layouts/frame.h"
#include "layouts/layouts.h"
#include "module/services.h"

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

int32_t min32(int32_t a, int32_t b) { return a < b ? a : b; }

// The date request goes to the routine that row 1 names. Row 1 naming this
// routine would make it call itself without end, and a row naming no routine
// has nothing to call: both are served by the date with month abbreviation.
LayoutRoutine date_routine(const WorkArea* area) {
  const int16_t index = area->parameters[1][0];
  if (index < 0 || index >= kRoutineCount || index == kRoutineDateTime) return layout_month_abbrev_date;
  return kLayoutRoutines[index];
}

// Width of the time area, and the decimals it leaves.
int32_t time_width(int32_t w, int32_t q, int32_t abbrev_length, int32_t* decimals) {
  if (w < q + 2 || w <= abbrev_length + 6) return 0;
  if (w < q + 5) {
    *decimals = 0;
    return 2;
  }
  if (w < q + 8) {
    *decimals = 0;
    return 5;
  }
  int32_t d = *decimals;
  int32_t t = 8 + d + (d != 0 ? 1 : 0);
  if (t > kLocalTextSize - q) {
    d = kLocalTextSize - q - 9;
    if (d < 0) d = 0;
    t = 8 + d + (d != 0 ? 1 : 0);
  }
  *decimals = d;
  return t;
}

struct TimeOfDay {
  bool negative;
  double hours;    // may exceed 23 when the host's time part does
  int32_t minutes;
  double seconds;  // whole seconds rounded as below, and the fraction
};

// Steps from the second count to hours, minutes and seconds, with the carry
// of a second that the decimals round up.
TimeOfDay split_time(double value, int32_t d) {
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
  const double r = 5.0 / kPowersOfTen[min32(d, 30) + 1] + 0.00000001;
  double carried_hour = 0.0;
  double carried_minute = 0.0;
  if (remainder_of(s, kSecondsPerHour) + r >= kSecondsPerHour) {
    carried_hour = 1.0;
    s -= remainder_of(s, kSecondsPerHour);
  } else if (remainder_of(s, kSecondsPerMinute) + r >= kSecondsPerMinute) {
    carried_minute = 1.0;
    s -= remainder_of(s, kSecondsPerMinute);
  }

  time.hours = host_hour(s) + day_hours + carried_hour;
  if (time.hours > kLargestHour) return time;
  time.minutes = cut_to_int(host_minute(s) + carried_minute);
  const double seconds = host_second(s);
  int32_t whole = cut_to_int(seconds);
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

// The hours as int_to_text writes them into 2 places (below 10.0) or 10
// places and justify_field moves them to the left: answers the count of
// bytes. Hours from 0 on are their digits; anything else (a host that
// answers negative hours or a not-a-number) goes the long way.
int32_t put_hours(double hours, uint8_t* out) {
  if (hours >= 0.0) {
    uint32_t n = static_cast<uint32_t>(cut_to_int(hours));
    uint8_t digits[10];
    int32_t count = 0;
    do {
      digits[count++] = static_cast<uint8_t>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    for (int32_t i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
    return count;
  }
  const int32_t places = hours < 10.0 ? 2 : 10;
  uint8_t field[10];
  int_to_text(cut_to_int(hours), field, places);
  int32_t length = 0;
  int32_t start = 0;
  justify_field(field, places, 'l', &length, &start);
  copy_bytes(out, field + start, length);
  return length;
}

// The minutes in two places, a leading blank made "0".
void put_minutes(int32_t minutes, uint8_t* out) {
  if (minutes >= 0 && minutes <= 99) {
    const char* pair = kDigitPairs + 2 * minutes;
    out[0] = static_cast<uint8_t>(pair[0]);
    out[1] = static_cast<uint8_t>(pair[1]);
    return;
  }
  int_to_text(minutes, out, 2);
  if (out[0] == kBlank) out[0] = '0';
}

// Writes the time text for a time area of t bytes; answers its length, or -1
// when the hours do not fit the area. Every byte inside the length is
// written here or, for the seconds, blanked and handed to the host.
int32_t compose_time(const TimeOfDay& time, int32_t t, int32_t d, uint8_t* text) {
  int32_t e = 0;
  if (time.negative) text[e++] = '-';
  e += put_hours(time.hours, text + e);
  if (t < e) return -1;
  if (t < e + 3) return e;

  text[e] = ':';
  put_minutes(time.minutes, text + e + 1);
  if (t < e + 6) return e + 3;

  text[e + 3] = ':';
  int32_t dd = t - (e + 4) - 3;
  dd = dd > 0 ? min32(dd, d) : 0;
  double seconds = time.seconds;
  FormatRequest request = {};
  request.width = dd + 2 + (dd > 0 ? 1 : 0);
  request.decimals = dd;
  request.value = &seconds;
  request.host_word_1 = 8;
  request.output = text + e + 4;
  request.output_size = 40 - (e + 4);
  request.host_word_3 = reinterpret_cast<uintptr_t>(
      g_host->main_task ? g_host->main_task->service_record : nullptr);
  fill_blanks(request.output, request.width);
  host_format_number(&request);
  if (text[e + 4] == kBlank) text[e + 4] = '0';
  return e + 4 + request.width;
}

}  // namespace

uint32_t KV_CDECL layout_date_time(FormatRequest* request) {
  Frame f;
  uint32_t status;
  if (!frame_open(request, kReadsWorkArea | kSplitsDate | kCountsSeconds, &f, &status))
    return status;

  const int32_t w = f.width;
  // Negative decimals ask for none.
  int32_t d = request->decimals > 0 ? request->decimals : 0;
  const int32_t abbrev_length = name_at(f.area, kNameMonthAbbrev + f.month_number).length;
  if (d != 0 && w - d < abbrev_length + 13) {
    d = w - abbrev_length - 13;
    if (d < 0) d = 0;
  }

  // The date part, written by the date routine into the first bytes.
  LayoutText composed;
  uint8_t* const local = composed.start(w);
  const int32_t date_width = w - d - (d > 0 ? 1 : 0) >= 22 ? 13 : 11;
  double day_count = f.day_count;
  FormatRequest date = {};
  date.width = date_width;
  date.value = &day_count;
  date.host_word_1 = request->host_word_1;
  date.output = local;
  date.output_size = 40;
  date.host_word_3 = request->host_word_3;
  date_routine(f.area)(&date);

  int32_t q = date_width;
  if (w > abbrev_length + 6 && local[q - 1] != '.') local[q++] = '.';
  local[q++] = kBlank;

  const int32_t t = time_width(w, q, abbrev_length, &d);
  if (t > 0) {
    uint8_t* area = local + q;
    const TimeOfDay time = split_time(f.value, d);
    uint8_t text[kLocalTextSize];
    const int32_t length = time.hours > kLargestHour ? -1 : compose_time(time, t, d, text);
    if (length < 0) {
      fill_bytes(area, t, '*');
    } else {
      // Right-aligned behind blanks, or its first t bytes.
      const int32_t kept = length < t ? length : t;
      fill_blanks(area, t - kept);
      copy_bytes(area + t - kept, text, kept);
      if (area[0] == kBlank) area[0] = '0';
    }
  }
  return frame_finish(f, composed, q + t);
}

}  // namespace kv
