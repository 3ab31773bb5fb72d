/*
 * Turns one day or second count into date text by three libraries. set_up_locales comes first,
 * because strftime reads the process-wide LC_TIME it sets, while {fmt} gets its locale from the
 * caller. strftime_text and fmt_text share the path through peer_time and gmtime_r and differ in
 * the writer. IcuPeer does its own shift to 1970 and keeps formatter and text between calls: ask
 * ok() before format(), and utf8() after it.
 */
#include "bench/peers.h"

#include <cstdio>
#include <cstdlib>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <unicode/fieldpos.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace kvbench {

namespace {

// {fmt} 9 has no "%-d" (no padding modifiers), so unpadded numbers are
// passed as plain integers beside the chrono fields.
char* fmt_write(FmtKind kind, char* out, const std::locale& loc, const std::tm& tm,
                int short_year, double seconds, int decimals) {
  switch (kind) {
    case FmtKind::kDay:
      return fmt::format_to(out, loc, "{:%e}", tm);
    case FmtKind::kNumeric:
      return fmt::format_to(out, loc, "{:%Y}.{}.{}.", tm, tm.tm_mon + 1, tm.tm_mday);
    case FmtKind::kShortAbbrevDate:
      return fmt::format_to(out, loc, "{}.{:%b}.{}.", short_year, tm, tm.tm_mday);
    case FmtKind::kAbbrevDate:
      return fmt::format_to(out, loc, "{:%Y.%b}.{}.", tm, tm.tm_mday);
    case FmtKind::kWeekdayNumber:
      return fmt::format_to(out, loc, "{:%u}", tm);
    case FmtKind::kMonthAbbrev:
      return fmt::format_to(out, loc, "{:%b}.", tm);
    case FmtKind::kLongDate:
      return fmt::format_to(out, loc, "{:%Y. %B} {}.", tm, tm.tm_mday);
    case FmtKind::kWeekdayAbbrev:
      return fmt::format_to(out, loc, "{:%a}", tm);
    case FmtKind::kLongWeekdayDate:
      return fmt::format_to(out, loc, "{:%Y. %B} {}., {:%A}", tm, tm.tm_mday, tm);
    case FmtKind::kMonth:
      return fmt::format_to(out, loc, "{:%B}", tm);
    case FmtKind::kShortMonthYear:
      return fmt::format_to(out, loc, "{}.{:%b}.", short_year, tm);
    case FmtKind::kMonthYear:
      return fmt::format_to(out, loc, "{:%Y.%b}.", tm);
    case FmtKind::kDateTime:
      return fmt::format_to(out, loc, "{}.{:%b}.{}. {:%H:%M:%S}", short_year, tm, tm.tm_mday, tm);
    case FmtKind::kDateTimeDecimals:
      // The seconds field is decimals + 3 wide: two digits, the point and the decimals. Second
      // 7.25 with two decimals gets width 5 and prints as 07.25.
      return fmt::format_to(out, loc, "{}.{:%b}.{}. {:%H:%M:}{:0{}.{}f}", short_year, tm,
                            tm.tm_mday, tm, seconds, decimals + 3, decimals);
    case FmtKind::kWeekday:
      return fmt::format_to(out, loc, "{:%A}", tm);
  }
  // A kind without a case writes nothing, and fmt_text then answers length 0.
  return out;
}

}  // namespace

PeerLocales set_up_locales() {
  PeerLocales locales;
  // LC_TIME only: the numbers keep the C locale's decimal point, in the
  // peers' snprintf and in the host's number writer alike.
  if (std::setlocale(LC_TIME, "hu_HU.UTF-8") != nullptr) {
    locales.strftime_hungarian = true;
    locales.strftime_name = "hu_HU.UTF-8";
  }
  try {
    locales.fmt_locale = std::locale("hu_HU.UTF-8");
    locales.fmt_hungarian = true;
  } catch (const std::exception&) {
    locales.fmt_locale = std::locale::classic();
  }
  return locales;
}

size_t strftime_text(const BenchCase& c, double value, char* out, size_t size) {
  const PeerTime pt = peer_time(value, c.seconds);
  std::tm tm;
  gmtime_r(&pt.t, &tm);
  size_t n = std::strftime(out, size, c.strftime, &tm);
  // strftime writes whole seconds only, so with decimals the seconds go behind its text, and the
  // case's pattern must stop before them.
  if (c.decimals > 0) {
    const int written = std::snprintf(out + n, size - n, "%0*.*f", c.decimals + 3, c.decimals,
                                      tm.tm_sec + pt.fraction);
    if (written > 0) n += static_cast<size_t>(written);
  }
  return n;
}

size_t fmt_text(const BenchCase& c, const std::locale& locale, double value, char* out) {
  const PeerTime pt = peer_time(value, c.seconds);
  std::tm tm;
  gmtime_r(&pt.t, &tm);
  // format_to neither checks a bound nor adds a terminating zero: out must hold the longest text,
  // and the length comes from the end pointer. For the short year, tm_year 124 is 2024 and gives
  // 24.
  char* end = fmt_write(c.fmt, out, locale, tm, (tm.tm_year + 1900) % 100,
                        tm.tm_sec + pt.fraction, c.decimals);
  return static_cast<size_t>(end - out);
}

struct IcuPeer::Impl {
  // Shared by the constructor's ICU calls that can fail; ICU functions do nothing once it holds a
  // failure, so ok() needs only this one value.
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::SimpleDateFormat> format;
  icu::UnicodeString text;
  icu::FieldPosition position{icu::FieldPosition::DONT_CARE};
  bool seconds = false;
};

IcuPeer::IcuPeer(const BenchCase& c) : impl_(std::make_unique<Impl>()) {
  impl_->seconds = c.seconds;
  const icu::Locale hungarian("hu");
  impl_->format = std::make_unique<icu::SimpleDateFormat>(
      icu::UnicodeString::fromUTF8(c.icu), hungarian, impl_->status);
  if (U_FAILURE(impl_->status)) return;
  // The calendar takes ownership of its zone, hence the clone of ICU's shared GMT zone;
  // adoptCalendar then hands the calendar to the format, which deletes it.
  auto* calendar = new icu::GregorianCalendar(icu::TimeZone::getGMT()->clone(), hungarian,
                                              impl_->status);
  // Proleptic Gregorian, like the host's calendar, from the first day of
  // the date range on.
  calendar->setGregorianChange(-1e300, impl_->status);
  impl_->format->adoptCalendar(calendar);
}

IcuPeer::~IcuPeer() = default;

bool IcuPeer::ok() const { return U_SUCCESS(impl_->status); }

int IcuPeer::format(double value) {
  const double shift = 3653.0 * 86400.0;  // seconds from 1960 to 1970
  // ICU counts milliseconds from 1970 in a double, fraction included. 1960 to 1970 is ten years
  // with three leap days, so day count 3653 gives 0.
  const double milliseconds =
      impl_->seconds ? (value - shift) * 1000.0 : (value * 86400.0 - shift) * 1000.0;
  // ICU's format appends, so the previous value's text has to go first.
  impl_->text.remove();
  impl_->format->format(milliseconds, impl_->text, impl_->position);
  return impl_->text.length();
}

std::string IcuPeer::utf8() const {
  std::string bytes;
  impl_->text.toUTF8String(bytes);
  return bytes;
}

}  // namespace kvbench
