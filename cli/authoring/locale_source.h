// Month and weekday names from glibc's locale sources: the text files of
// /usr/share/i18n/locales (Debian's locales package). The files are read
// as text, with no runtime locale support, so the Linux tool and the
// Windows tool (under Wine) read the same files and get the same names.
//
// What is read: LC_TIME's mon, abmon, day and abday (and alt_mon,
// ab_alt_mon when the standalone forms are asked for), d_t_fmt, d_fmt and
// date_fmt, and week (whose second number dates the first entry of day and
// abday). The file's comment_char and escape_char are honoured, and in
// strings <Uxxxx> (or <Uxxxxxxxx>) escapes, the escape character before
// another character, and the escape character at a line end, which
// continues the line. A "copy" or "include" line in LC_TIME takes the
// other file's LC_TIME; the keywords of this file then replace its own.
// Each file is read once however many lines copy it, chains are at most 16
// deep and a locale leads to at most 64 files. A UTF-8 byte-order mark at
// a file's start is dropped.
//
// Month names: glibc's mon is the form used in a date with a day
// ("2024. március 5.", Polish "5 marca"), alt_mon the standalone form
// ("marzec"). The language data hold one set of month names, used by the
// word date layouts (always with a day) and by the month name layout
// (alone); the dates are the main use, so mon and abmon are read unless the
// standalone forms are asked for. Locales without alt_mon use mon either
// way.
//
// Errors are LocaleError, with a one-line message: "locale xx_YY: not
// found in DIR", "FILE: no LC_TIME", "FILE:LINE: reason".
#ifndef KESTRVOL_CLI_AUTHORING_LOCALE_SOURCE_H
#define KESTRVOL_CLI_AUTHORING_LOCALE_SOURCE_H

#include <stdexcept>
#include <string>

namespace kvcli {

struct LocaleError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

extern const char kDefaultLocalesDir[];  // /usr/share/i18n/locales

enum class MonthForm {
  kInDate,      // mon, abmon
  kStandalone,  // alt_mon, ab_alt_mon where the locale has them
};

struct LocaleNames {
  std::u32string months[12];           // January first
  std::u32string month_abbrevs[12];
  std::u32string weekdays[7];          // Monday first
  std::u32string weekday_abbrevs[7];   // Monday first
  // The date formats as written in the file (strftime conversions), empty
  // when absent: d_t_fmt, d_fmt, date_fmt.
  std::u32string date_time_format, date_format, long_date_format;
  std::string file;                    // the file the locale name led to
};

// The file a locale name stands for, relative to the folder: "de_DE" and
// "de_DE.UTF-8" give "de_DE"; "de_DE@euro" gives "de_DE@euro" when that
// file exists and "de_DE" otherwise (a modifier that the folder does not
// know is refused unless it is "euro", which concerns money only). The code
// set of a name does not matter: the files are Unicode. A name with other
// characters than letters, digits, "_", "-", "." and "@" (a path) is
// refused.
std::string locale_file(const std::string& locale, const std::string& dir);

// Reads the names of a locale from the folder.
LocaleNames read_locale_names(const std::string& locale, const std::string& dir = kDefaultLocalesDir,
                              MonthForm form = MonthForm::kInDate);

}  // namespace kvcli

#endif
