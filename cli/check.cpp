// kestrvol check: a linter for language data.
//
// Each language of the file is loaded through the module (its seventeen
// messages handed to the host as language 0, in a task environment of its
// own) and the WorkArea shows what the module made of them. The messages are
// also read a second time here, the way the loader reads them but without
// its limits, which shows what the module cannot: numbers cut by a stray
// byte or wrapped in 16 bits, a name text too long for the 500 bytes, names
// that shift, names over 255 bytes.
//
// Cut texts: every layout routine writes its text from the field's first
// byte (or composes it in an 80-byte local text and places it), keeping the
// first w bytes. So a field of width w cuts exactly when the text the
// routine composes is longer than w (or than its 80-byte local text). The
// composed length follows from the routine's layout at that width and the
// lengths of the names it writes; it is computed here for every month and
// every weekday with a two-digit day and a four-digit year (two-digit years
// of 10 to 99), which reaches the longest text of every layout. The date and
// time routine composes its date part in an area of 11 or 13 bytes: that
// part is cut when the date routine's text is longer than the area, unless
// the one byte lost is the final full stop that the routine adds back; the
// time is cut when date, blank and time pass the field (checked at the
// format's default decimals; with more decimals the routine drops the last
// ones in narrow fields by design).
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/session.h"
#include "cli/text.h"
#include "host/calendar.h"
#include "host/format_names.h"

namespace kvcli {

namespace {

// Checks language data in two ways and prints the findings with a closing summary. run_check
// groups the file's message numbers by language and runs one LanguageCheck for each, all adding to
// one list of findings and sharing one Session. A LanguageCheck first examines the raw texts,
// which works for an incomplete language too, then loads a complete one and builds a Model on the
// session's work area. The Model predicts text lengths; check_widths compares them with the field
// and asks the module for the real field only to illustrate a cut. A Model refers to the loaded
// work area, so it must be built after the load and not outlive that language's check.
const char kHelp[] =
    "usage: kestrvol check FILE [--highest-language N] [--double-byte]\n"
    "\n"
    "Lints the language data of a messages file. Every language of the file up\n"
    "to the highest language (default 13) is loaded through the module and its\n"
    "messages are read once more here. Each finding is one line:\n"
    "  FILE: language L, message N: WHAT\n"
    "  FILE: language L, format NAME[, width W | widths A to B]: WHAT\n"
    "then a last line sums up. Findings:\n"
    "  - a missing message (the module cannot load the language);\n"
    "  - row numbers cut by a stray byte (neither digit nor blank), missing\n"
    "    numbers, text after the numbers, numbers over 32767 (they wrap);\n"
    "  - a row naming a routine outside 0 to 9 (stars, status 8001d816), row 1\n"
    "    naming routine 7 (the date part of HUNDFDT then uses routine 1);\n"
    "  - word-date settings (row 3) or weekday-date settings (row 4) that do\n"
    "    not ascend, naming each layout no width reaches;\n"
    "  - name messages that do not fit the 500-byte name text, a count of names\n"
    "    other than 45 (and per message other than 12, 12, 7, 7, 7), a word\n"
    "    message not beginning with \"!\", a name over 255 bytes, an empty name\n"
    "    (an empty month abbreviation writes nothing; an empty entry 44 gives a\n"
    "    blank date separator);\n"
    "  - a default width outside the smallest and largest width, a smallest\n"
    "    width above the largest or below 1, the same for the decimals;\n"
    "  - a word-date layout (routines 3 and 4) that can compose more than the\n"
    "    80 bytes of the routine's local text;\n"
    "  - widths at which the routine writes nothing (a blank field);\n"
    "  - for every format and every width from its smallest to its largest, a\n"
    "    text that is cut.\n"
    "\n"
    "A width cuts when the text the routine composes there is longer than the\n"
    "field. The text length follows from the routine's layout for that width\n"
    "and the lengths of the names, taken for every month and weekday with a\n"
    "two-digit day and a four-digit year, so that the longest names are\n"
    "reached; the finding names such a date and shows the field the module\n"
    "writes for it. HUNDFDT is checked at its default decimals: its date part\n"
    "is cut when the date routine's text does not fit the 11 or 13 bytes of\n"
    "its date area (a lost final full stop that the routine adds back does not\n"
    "count); with more decimals than the width holds the routine drops the\n"
    "last ones by design.\n"
    "\n"
    "Exit status: 0 clean, 1 findings, 2 a file that cannot be used (unreadable,\n"
    "not a messages file, or no language data).\n"
    "\n"
    "Options:\n";

// Message i of language L has the number 39 + 17 * L + i, so language 2 owns 73 to 89. Within a
// language, 0 to 11 are the number rows and 12 to 16 the name texts.
constexpr int kFirstMessage = 39;
constexpr int kPerLanguage = 17;
constexpr int kNameMessage = 12;  // within a language
constexpr int kWordMessage = 16;
constexpr int kDateTimeFormat = 7;
// The local text in which routines 3, 4, 7 and 9 compose.
constexpr int kLocalText = 80;
// The counts add up to 45 and fix which entries belong to which message: 0 to 11, 12 to 23, 24 to
// 30, 31 to 37 and 38 to 44.
constexpr int kExpectedNames[5] = {12, 12, 7, 7, 7};

// Takes the index within a language, 0 to 16. The first nine rows share their index with the
// format they describe, which is why format_name can label them.
std::string message_label(int i) {
  if (i < 9) return "row " + std::to_string(i) + " (" + kvhost::format_name(i) + ")";
  if (i < 12) return "row " + std::to_string(i) + " (unused)";
  static const char* const kLabels[5] = {"month names", "month abbreviations", "weekday names",
                                         "weekday abbreviations", "small words"};
  return kLabels[i - 12];
}

// Turns an entry number into a position counted from 1 within its group: entry 12 is month
// abbreviation 1, entry 24 weekday name 1. Small words keep their entry number, so the first of
// them is "small word 38".
std::string entry_label(int k) {
  if (k < 12) return "month name " + std::to_string(k + 1);
  if (k < 24) return "month abbreviation " + std::to_string(k - 11);
  if (k < 31) return "weekday name " + std::to_string(k - 23);
  if (k < 38) return "weekday abbreviation " + std::to_string(k - 30);
  return "small word " + std::to_string(k);
}

// A field or text for a finding: quoted, in UTF-8 unless --raw.
std::string quoted(const TextConverter& converter, const uint8_t* bytes, size_t length) {
  return "\"" + converter.convert(bytes, length) + "\"";
}

// ---------------------------------------------------------------------------
// The messages read again
// ---------------------------------------------------------------------------
struct NameInfo {
  std::string text;
  int message;  // 12 to 16 within the language
};

// names holds what the texts say without regard to the 500-byte limit; the unfit fields record
// separately where that limit would stop the module. unfit_message and NameInfo::message count
// differently: the first from 0 among the five name messages, the second as its comment says once
// reread_names' index is shifted by 12.
struct Reread {
  std::vector<NameInfo> names;
  int per_message[5] = {0, 0, 0, 0, 0};
  int unfit_message = -1;  // first name message that the 500 bytes do not hold
  int unfit_after = 0;     // bytes of the name text before it
  int unfit_first_name = 0;
};

// Splits the five name texts into one running list of entries, so a surplus or missing name in one
// text shifts the entries of the later ones. The caller must pass five non-null texts.
Reread reread_names(const std::string* texts[5]) {
  Reread r;
  int used = 0;
  for (int m = 0; m < 5; ++m) {
    const std::string& text = *texts[m];
    const int length = static_cast<int>(text.size());
    // The first four texts each take one byte in front of them, the last takes none, and one more
    // byte must stay free at the end. With 480 bytes in use, a month or weekday text of 18 bytes
    // still fits in 500 (480 + 1 + 18 + 1), and a word text of 19 does too.
    const int need = m < 4 ? used + 1 + length + 1 : used + length + 1;
    if (r.unfit_message < 0) {
      if (need <= kv::kNameTextSize) {
        used += m < 4 ? 1 + length : 0;
      } else {
        // Only the first text that does not fit is recorded, and used stops growing there. The
        // names collected so far give the number of the first entry the module leaves empty.
        r.unfit_message = m;
        r.unfit_after = used;
        r.unfit_first_name = static_cast<int>(r.names.size());
      }
    }
    // A month or weekday text opens an entry at its start and another at each blank, so "A B"
    // gives two names and two blanks in a row give an empty one between them. The word text opens
    // an entry only at "!": in "X!A!B" the X is added to the last entry of the text before it, and
    // A and B become new entries.
    const char separator = m < 4 ? ' ' : '!';
    if (m < 4) r.names.push_back(NameInfo{"", m});
    for (char c : text) {
      if (c == separator || c == '\0') {
        r.names.push_back(NameInfo{"", m});
        ++r.per_message[m];
      } else if (!r.names.empty()) {
        r.names.back().text += c;
      }
    }
    // The entry opened at the start of the text has no separator of its own, so it is counted
    // here.
    if (m < 4) ++r.per_message[m];
  }
  return r;
}

// ---------------------------------------------------------------------------
// Composed lengths
// ---------------------------------------------------------------------------
struct Sample {
  int month;    // 1 to 12
  int weekday;  // index 0 (Monday) to 6
};

// The last byte is kept beside the length because two rules depend on it: week_date drops a blank
// before the day, and fit forgives a lost final full stop.
struct Composed {
  int length;
  uint8_t last;  // last byte; 0 for an empty text
};

// The values index kWordLayoutNames and kWeekLayoutNames, and 0 means that no layout applies.
// check_ascending relies on the layouts following the order of their settings from 1 on, so the
// enums, the name tables and the setting lists must change together.
enum WordLayout { kWordNone, kWordAbbrev, kWordMonth, kWordShort, kWordLong };
enum WeekLayout { kWeekNone, kWeekAbbrev, kWeekday, kWeekShort, kWeekMedium, kWeekWide, kWeekLong };

const char* const kWordLayoutNames[] = {"no", "month abbreviation", "month name", "short date",
                                        "long date"};
const char* const kWeekLayoutNames[] = {"no",          "weekday abbreviation", "weekday name",
                                        "short date",  "medium date",          "wide date",
                                        "long date"};

// Each layout covers the widths from its own setting up to, but not including, the next one; the
// last has no upper end. With settings 3, 9, 9, 12 the month name range is empty and width 9 gives
// the short date. A width in no range gives kWordNone, and where ranges overlap the first test
// wins.
int choose_word(const kv::WordDateSettings& s, int w) {
  if (s.abbrev_width <= w && w < s.month_width) return kWordAbbrev;
  if (s.month_width <= w && w < s.short_width) return kWordMonth;
  if (s.short_width <= w && w < s.long_width) return kWordShort;
  if (s.long_width <= w) return kWordLong;
  return kWordNone;
}

// The same half-open ranges as choose_word, with six settings. The order of the tests decides
// which layout wins when the settings do not ascend.
int choose_week(const kv::WeekDateSettings& s, int w) {
  if (s.abbrev_width <= w && w < s.weekday_width) return kWeekAbbrev;
  if (s.weekday_width <= w && w < s.short_width) return kWeekday;
  if (s.short_width <= w && w < s.medium_width) return kWeekShort;
  if (s.medium_width <= w && w < s.wide_width) return kWeekMedium;
  if (s.wide_width <= w && w < s.long_width) return kWeekWide;
  if (s.long_width <= w) return kWeekLong;
  return kWeekNone;
}

class Model {
 public:
  // Both arguments are kept by reference or pointer, so the work area and the mapping table must
  // stay in place while the Model is used.
  Model(const kv::WorkArea& area, const uint8_t* mapping) : area_(area), mapping_(mapping) {}

  int length(int entry) const { return kv::name_at(&area_, entry).length; }

  // The text of routine r at width w for a sample with a two-digit day and
  // a four-digit year whose last two digits are 10 to 99.
  Composed compose(int r, int w, const Sample& s) const {
    // The day and year have fixed lengths in a sample, so only the month's digits and the names
    // make the length vary. The abbreviation base is added to a month counted from 1, the month
    // name base to one counted from 0.
    const int month_digits = s.month >= 10 ? 2 : 1;
    const int abbrev = kv::kNameMonthAbbrev + s.month;
    const int month = kv::kNameMonth + s.month - 1;
    switch (r) {
      case 0: {
        // Only the first byte of the separator entry is used, so a longer entry does not lengthen
        // the date. For month 10 the text takes 6 bytes at widths 6 to 8, 9 bytes at 9 and 10, and
        // 11 bytes at 11; from width 12 on the text is empty, which check_widths reports as a
        // blank field.
        const kv::Name e = kv::name_at(&area_, kv::kNameSeparator);
        const uint8_t separator = e.length > 0 ? e.text[0] : ' ';
        if (w <= 5) return {2, '0'};
        if (w <= 8) return {month_digits + 4, separator};
        if (w <= 10) return {month_digits + 7, separator};
        if (w == 11) return {month_digits + 9, separator};
        return {0, 0};
      }
      case 1:
        // Year, one byte, abbreviation, two-digit day and full stop. A 3-byte abbreviation gives 9
        // bytes below width 14 and 11 from there on. The date areas of 11 and 13 bytes therefore
        // both get the two-digit year.
        return {(w >= 14 ? 4 : 2) + 1 + length(abbrev) + 2 + 1, '.'};
      case 2:
        return {1, '1'};
      case 3:
        return word_date(w, s);
      case 4:
        return week_date(w, s);
      case 5:
        return stored(month);
      case 6: {
        // An empty abbreviation leaves the byte after the year as the last one, which is a full
        // stop.
        const Composed a = stored(abbrev);
        return {(w >= 10 ? 4 : 2) + 1 + a.length, a.length > 0 ? a.last : uint8_t('.')};
      }
      case 8:
        return stored(kv::kNameWeekday + s.weekday);
      case 9:
        // The length depends on the month's digits: at width 9 month 1 needs 8 bytes and month 10
        // needs 9, at width 10 they need 9 and 10. At width 8 a two-digit month is therefore cut
        // while a one-digit month fits.
        return {w >= 10 ? 8 + month_digits : 7 + month_digits, '0'};
      // Routine 7 does not come here: fit sizes it itself and asks compose only for its date part,
      // with routine 7 replaced by 1.
      default:
        return {0, 0};
    }
  }

  const kv::WorkArea& area() const { return area_; }

 private:
  Composed stored(int entry) const {
    const kv::Name n = kv::name_at(&area_, entry);
    return {n.length, n.length > 0 ? n.text[n.length - 1] : uint8_t(0)};
  }
  // A month abbreviation through the mapping table from its second byte.
  Composed mapped(int entry) const {
    // The mapping replaces bytes one for one, so the length stays that of the stored name. The
    // first byte is not mapped, and a one-byte name therefore keeps its last byte as stored.
    const kv::Name n = kv::name_at(&area_, entry);
    if (n.length == 0) return {0, 0};
    const uint8_t last = n.text[n.length - 1];
    return {n.length, n.length == 1 ? last : mapping_[last]};
  }
  // Lengths added in order; the last byte of the last non-empty part.
  static Composed join(std::initializer_list<Composed> parts) {
    // An empty part leaves the earlier last byte standing, so the result names the byte that
    // really ends the text, as when the entry after an abbreviation is empty.
    Composed out{0, 0};
    for (const Composed& p : parts) {
      out.length += p.length;
      if (p.length > 0) out.last = p.last;
    }
    return out;
  }

  // Month-only layouts return the name alone; the two date layouts add a day of two digits and a
  // full stop. With a 1-byte entry after the year and a 3-byte abbreviation the short date takes 4
  // + 1 + 3 + 2 + 1 = 11 bytes at widths 14 to 17 and 12 at other widths.
  Composed word_date(int w, const Sample& s) const {
    const int layout = choose_word(area_.word_settings, w);
    const int abbrev = kv::kNameMonthAbbrev + s.month;
    if (layout == kWordNone) return {0, 0};
    if (layout == kWordAbbrev) return mapped(abbrev);
    if (layout == kWordMonth) return stored(kv::kNameMonth + s.month - 1);
    const Composed head =
        layout == kWordShort
            ? join({{4, '0'}, stored(kv::kNameAfterYearShort), mapped(abbrev)})
            : join({{4, '0'}, stored(kv::kNameAfterYearLong), stored(kv::kNameMonth + s.month - 1)});
    // " " then the day: the blank is dropped at widths 14 to 17.
    return {head.length + (w >= 14 && w <= 17 ? 0 : 1) + 2 + 1, '.'};
  }

  // Builds the length as year and month, then the day, then the weekday. The two weekday-only
  // layouts return early, and the blank before the day depends on both the field width and how the
  // year and month part ends.
  Composed week_date(int w, const Sample& s) const {
    const kv::WeekDateSettings& st = area_.week_settings;
    const int layout = choose_week(st, w);
    const int weekday = kv::kNameWeekday + s.weekday;
    const int weekday_abbrev = kv::kNameWeekdayAbbrev + s.weekday;
    const int abbrev = kv::kNameMonthAbbrev + s.month;
    switch (layout) {
      case kWeekNone:
        return {0, 0};
      case kWeekAbbrev:
        return stored(weekday_abbrev);
      case kWeekday:
        return stored(weekday);
      default:
        break;
    }
    Composed head;
    if (layout == kWeekLong) {
      // The long date takes the month name as stored. The other layouts take the mapped
      // abbreviation and the entry that follows it, and only the short one has a two-digit year.
      head = join({{4, '0'}, stored(kv::kNameAfterYearLong), stored(kv::kNameMonth + s.month - 1)});
    } else {
      head = join({{layout == kWeekShort ? 2 : 4, '0'}, stored(kv::kNameAfterYearShort),
                   mapped(abbrev), stored(kv::kNameAfterAbbrev)});
    }
    int blank = 0;  // the blank rules before the day
    // At widths 16 to 27 a blank that ends the head is given up, so the day starts one byte
    // earlier. This test comes before the long layout's own blank, so a long date loses a byte
    // there instead of gaining one. A short-date head of 12 bytes ending in a blank, with a 3-byte
    // weekday, gives 12 - 1 + 2 + 3 + 3 = 19.
    if (w >= 16 && w <= 27 && head.last == ' ') {
      blank = -1;
    } else if (layout == kWeekLong) {
      blank = 1;
    }
    // Short and medium dates end with the weekday abbreviation, wide and long ones with the full
    // name. Between the two-digit day and this part stand three fixed bytes, the last a blank,
    // which becomes the final byte when the weekday entry is empty.
    const Composed tail =
        stored(layout == kWeekShort || layout == kWeekMedium ? weekday_abbrev : weekday);
    return {head.length + blank + 2 + 3 + tail.length, tail.length > 0 ? tail.last : uint8_t(' ')};
  }

  const kv::WorkArea& area_;
  const uint8_t* mapping_;
};

// A real date for a sample: 2010 or later, the latest two-digit day of the
// month that falls on the sample's weekday.
int64_t find_sample_day(const Sample& s) {
  // The loop ends in its first year: days 10 to 28 exist in every month and cover all seven
  // weekdays. The result therefore lies in 2010, whose last two digits meet the range compose
  // assumes.
  for (int64_t year = 2010;; ++year) {
    for (int day = 31; day >= 10; --day) {
      const int64_t count = kvhost::days_from_civil(year, s.month, day);
      const kvhost::CivilDate back = kvhost::civil_from_days(count);
      // A day the month does not have, such as 31 April, cannot come back from its count as the
      // same date, so this skips it.
      if (back.month != s.month || back.day != day) continue;
      if (kvhost::weekday_index(count) == s.weekday) return count;
    }
  }
}

// All 84 dates are found on the first call and kept, because fit needs one for each sample and
// width of a date and time format. Months count from 1, so row 0 stays unused.
int64_t sample_day(const Sample& s) {
  static int64_t days[13][7];
  static bool known = false;
  if (!known) {
    for (int m = 1; m <= 12; ++m) {
      for (int k = 0; k < 7; ++k) days[m][k] = find_sample_day(Sample{m, k});
    }
    known = true;
  }
  return days[s.month][s.weekday];
}

std::string iso_date(int64_t day) {
  const kvhost::CivilDate d = kvhost::civil_from_days(day);
  char text[40];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(d.year), d.month,
                d.day);
  return text;
}

// ---------------------------------------------------------------------------
// One language
// ---------------------------------------------------------------------------
class LanguageCheck {
 public:
  // The file name, message table, session and converter are kept by reference and the findings by
  // pointer, so all of them must outlive the check. base_ is the file's number for the language's
  // first message, and findings quote the file's numbers even though the module later sees the
  // texts as language 0.
  LanguageCheck(const std::string& file, int language, const kvhost::MessageTable& all,
                Session& session, const TextConverter& converter, std::vector<std::string>* out)
      : file_(file),
        language_(language),
        base_(kFirstMessage + kPerLanguage * language),
        all_(all),
        session_(session),
        converter_(converter),
        out_(out) {}

  // Goes from checks that need only the texts to those that need the module. Missing messages do
  // not stop the row and name checks, so one run shows as much as it can of an incomplete
  // language.
  void run() {
    bool complete = true;
    for (int i = 0; i < kPerLanguage; ++i) {
      if (!text(i)) {
        complete = false;
        at_message(i, "missing (" + message_label(i) + "): the module cannot load language " +
                          std::to_string(language_));
      }
    }
    for (int i = 0; i < 12; ++i) {
      // A row stands on its own, so each one present is checked. The name texts are checked only
      // when all five are there, because entry numbers run across them.
      if (text(i)) check_row(i);
    }
    bool names_complete = true;
    for (int i = kNameMessage; i < kPerLanguage; ++i) names_complete = names_complete && text(i);
    if (names_complete) check_names();
    // From here on the module's work area is read, which needs a load with all 17 messages. An
    // incomplete language stops here.
    if (!complete) return;

    kvhost::MessageTable own;
    // Every text is present at this point, so the pointer can be followed. The texts are copied to
    // numbers 39 to 55, the place of language 0, whatever language they came from.
    for (int i = 0; i < kPerLanguage; ++i) own[kFirstMessage + i] = *text(i);
    session_.load(std::move(own));
    // The Model must follow the load, since it reads the settings, names and routine table that
    // the load leaves in the work area.
    const Model model(session_.area(), session_.host().context()->char_mapping);
    check_routines(model);
    check_settings(model);
    for (int k = 0; k < kv::kFormatCount; ++k) check_descriptor(k);
    for (int k = 0; k < kv::kFormatCount; ++k) check_widths(model, k);
  }

 private:
  // Answers null for a missing message, so callers test the result or rely on run having done so.
  // The pointer leads into the table given to the constructor, not to a copy.
  const std::string* text(int i) const {
    const auto found = all_.find(base_ + i);
    return found == all_.end() ? nullptr : &found->second;
  }

  std::string prefix() const { return file_ + ": language " + std::to_string(language_); }
  void at_message(int i, const std::string& what) {
    out_->push_back(prefix() + ", message " + std::to_string(base_ + i) + ": " + what);
  }
  void at_format(int k, const std::string& where, const std::string& what) {
    out_->push_back(prefix() + ", format " + kvhost::format_name(k) + where + ": " + what);
  }

  // Row numbers, read as the loader reads them but without wrapping.
  void check_row(int row) {
    const std::string& t = *text(row);
    // Rows 3 and 4 hold their layout settings as well, hence 13 and 15 numbers instead of 8.
    const int wanted = row == 3 ? 13 : row == 4 ? 15 : 8;
    size_t pos = 0;
    int read = 0;
    bool stray = false;
    for (int n = 0; n < wanted; ++n) {
      while (pos < t.size() && t[pos] == ' ') ++pos;
      if (pos == t.size()) break;
      // Only digits and blanks are accepted, so a tab or a minus sign also ends the reading. The
      // numbers read before it still count.
      if (t[pos] < '0' || t[pos] > '9') {
        stray = true;
        break;
      }
      const size_t start = pos;
      int64_t value = 0;
      while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
        // Once value reaches 100000000 the further digits are only stepped over, so it stays below
        // 1000000000 and a long run of digits cannot overflow it.
        if (value < 100000000) value = value * 10 + (t[pos] - '0');
        ++pos;
      }
      if (value > 32767) {
        // The remainder is taken as 16 bits and then as a signed number: 40000 becomes -25536 and
        // 65541 becomes 5.
        const int16_t wrapped = static_cast<int16_t>(static_cast<uint16_t>(value % 65536));
        at_message(row, "number " + std::to_string(n) + " is " + t.substr(start, pos - start) +
                            ", over 32767: the module reads it as " + std::to_string(wrapped));
      }
      ++read;
      // A number that runs into another byte still counts, but reading stops. In "5 12x 7" two
      // numbers are read, byte 5 is reported and numbers 2 to 7 are 0. After the last wanted
      // number such a byte harms none, so it is left to the check for trailing text.
      if (pos < t.size() && t[pos] != ' ') {
        stray = read < wanted;
        break;
      }
    }
    if (stray) {
      char what[160];
      // stray is set only while pos lies inside the text, so the byte can be read here.
      const uint8_t b = static_cast<uint8_t>(t[pos]);
      std::snprintf(what, sizeof what,
                    "byte %zu (0x%02x) is neither a digit nor a blank: the numbers stop there "
                    "and numbers %d to %d read as 0",
                    pos + 1, b, read, wanted - 1);
      at_message(row, what);
      return;
    }
    if (read < wanted) {
      at_message(row, "holds " + std::to_string(read) + " of its " + std::to_string(wanted) +
                          " numbers: numbers " + std::to_string(read) + " to " +
                          std::to_string(wanted - 1) + " read as 0");
      return;
    }
    while (pos < t.size() && t[pos] == ' ') ++pos;
    // Blanks after the last number are skipped first and give no finding.
    if (pos < t.size()) {
      at_message(row, "text after the " + std::to_string(wanted) +
                          " numbers the module reads is ignored: " +
                          quoted(converter_, reinterpret_cast<const uint8_t*>(t.data()) + pos,
                                 t.size() - pos));
    }
  }

  // Needs all five name texts. It works on reread_names' list, so counts and lengths describe the
  // texts as written, even beyond what the name text can hold.
  void check_names() {
    const std::string* texts[5];
    for (int m = 0; m < 5; ++m) texts[m] = text(kNameMessage + m);
    const Reread r = reread_names(texts);
    const int total = static_cast<int>(r.names.size());

    if (r.unfit_message >= 0) {
      const int m = r.unfit_message;
      at_message(kNameMessage + m,
                 "does not fit in the 500-byte name text: its " + std::to_string(texts[m]->size()) +
                     " bytes come after " + std::to_string(r.unfit_after) +
                     " in use; the module adds nothing from it" +
                     (m < 4 ? " or the name messages after it" : "") + ", so names " +
                     std::to_string(r.unfit_first_name) + " to 44 are empty");
    }
    // An empty word text has nothing to glue and shows up in the count of names instead. Without
    // any "!" find gives npos, so the whole text is quoted as glued.
    if (!texts[4]->empty() && (*texts[4])[0] != '!') {
      const std::string& w = *texts[4];
      const size_t bang = w.find('!');
      const std::string glued = w.substr(0, bang);
      at_message(kWordMessage, "does not begin with \"!\": " +
                                   quoted(converter_, reinterpret_cast<const uint8_t*>(glued.data()),
                                          glued.size()) +
                                   " is glued to the last weekday abbreviation");
    }
    // Each text is counted by itself, so two errors that cancel out, such as 13 month names and 11
    // abbreviations, are both found although the total is still 45.
    for (int m = 0; m < 5; ++m) {
      if (r.per_message[m] == kExpectedNames[m]) continue;
      at_message(kNameMessage + m,
                 "holds " + std::to_string(r.per_message[m]) + " names, " +
                     std::to_string(kExpectedNames[m]) + " expected (" + message_label(12 + m) +
                     (m == 4 ? ", one after each \"!\")" : ", separated by single blanks)") +
                     ": the names after it move to other entries");
    }
    if (total != kv::kNameCount) {
      const std::string what =
          total < kv::kNameCount
              ? total == 44 ? std::string("fewer than 45: name 44 is empty")
                            : "fewer than 45: names " + std::to_string(total) + " to 44 are empty"
              : total == 46 ? std::string("more than 45: name 45 is never used")
                            : "more than 45: names 45 to " + std::to_string(total - 1) +
                                  " are never used";
      at_message(kWordMessage, "the five name messages give " + std::to_string(total) +
                                   " names, " + what);
    }
    // Entries past the 45th are not examined one by one, since the count above already reports
    // them.
    for (int k = 0; k < total && k < kv::kNameCount; ++k) {
      const NameInfo& n = r.names[static_cast<size_t>(k)];
      if (n.text.size() > 255) {
        at_message(kNameMessage + n.message,
                   "name " + std::to_string(k) + " (" + entry_label(k) + ") is " +
                       std::to_string(n.text.size()) +
                       " bytes long, over 255: its length byte cannot hold it and the names "
                       "after it are misread");
      }
      // An empty small word is accepted, except the separator entry, where it changes what routine
      // 0 writes. For the other groups an empty name is a finding.
      if (!n.text.empty() || (k >= 38 && k != kv::kNameSeparator)) continue;
      std::string why = "the routines that write it write nothing in its place";
      if (k >= 12 && k < 24)
        why = "routines 1, 3, 4 and 6 and the date part of HUNDFDT write nothing in its place";
      if (k == kv::kNameSeparator) why = "routine 0 writes a blank as its date separator";
      at_message(kNameMessage + n.message,
                 "name " + std::to_string(k) + " (" + entry_label(k) + ") is empty: " + why);
    }
  }

  // Reads the routine index from the work area, not the text, so it judges the value the module
  // holds after wrapping or after a missing number became 0.
  void check_routines(const Model& model) {
    for (int k = 0; k < kv::kFormatCount; ++k) {
      const int r = model.area().parameters[k][0];
      if (r < 0 || r >= kv::kRoutineCount) {
        at_message(k, "row " + std::to_string(k) + " names routine " + std::to_string(r) +
                          ", not one of 0 to 9: format " + kvhost::format_name(k) +
                          " writes stars with status 8001d816");
      }
    }
    // The date and time format takes its date routine from row 1. fit makes the same change from 7
    // to 1, so the predicted lengths follow what this finding says.
    if (model.area().parameters[1][0] == 7) {
      at_message(1, "row 1 names routine 7 (date and time), which would write its own date "
                    "part: the date part of HUNDFDT uses routine 1 instead");
    }
  }

  // Tells whether a format is served by the routine. check_settings asks it first, because
  // settings of a routine that no format names have no effect on the output.
  bool uses(const Model& model, int routine) const {
    for (int k = 0; k < kv::kFormatCount; ++k) {
      if (model.area().parameters[k][0] == routine) return true;
    }
    return false;
  }

  // Settings that do not ascend leave a layout that no width reaches.
  void check_ascending(int row, const std::vector<int>& v, int first, const char* const* names,
                       const char* which, const std::function<int(int)>& choose) {
    bool ascending = true;
    // Equal neighbours fail as well: the range between them is empty, so the layout that starts at
    // the first of them is not reached.
    for (size_t i = 1; i < v.size(); ++i) ascending = ascending && v[i - 1] < v[i];
    if (ascending) return;
    // Layouts are numbered from first and slot 0 stands for "none", so the vector needs first +
    // v.size() places for choose's result to index it.
    std::vector<bool> reached(first + v.size(), false);
    // Reachability is found by trying every width up to 32767, the largest value a signed 16-bit
    // setting can have, instead of reasoning about overlapping ranges.
    for (int w = 1; w <= 32767; ++w) reached[static_cast<size_t>(choose(w))] = true;
    std::string values;
    for (size_t i = 0; i < v.size(); ++i) values += (i ? " " : "") + std::to_string(v[i]);
    for (size_t layout = static_cast<size_t>(first); layout < reached.size(); ++layout) {
      if (reached[layout]) continue;
      at_message(row, std::string("the ") + which + " settings do not ascend (" + values +
                          "): the " + names[layout] + " layout is never chosen");
    }
  }

  void check_settings(const Model& model) {
    const kv::WordDateSettings& word = model.area().word_settings;
    const kv::WeekDateSettings& week = model.area().week_settings;
    if (uses(model, 3)) {
      check_ascending(3, {word.abbrev_width, word.month_width, word.short_width, word.long_width},
                      kWordAbbrev, kWordLayoutNames, "word-date",
                      [&](int w) { return choose_word(word, w); });
    }
    if (uses(model, 4)) {
      check_ascending(4,
                      {week.abbrev_width, week.weekday_width, week.short_width, week.medium_width,
                       week.wide_width, week.long_width},
                      kWeekAbbrev, kWeekLayoutNames, "weekday-date",
                      [&](int w) { return choose_week(week, w); });
    }
  }

  // Tests the descriptor the module gives, not the row's text. A format and its row share the
  // index k, so the findings go to message k.
  void check_descriptor(int k) {
    const kv::FormatDescriptor& d = session_.descriptor(k);
    const std::string widths =
        "widths " + std::to_string(d.min_width) + " to " + std::to_string(d.max_width);
    if (d.min_width < 1)
      at_message(k, std::string("format ") + kvhost::format_name(k) + ": smallest width " +
                        std::to_string(d.min_width) + " is below 1");
    // With the smallest width above the largest, any default would lie outside, so the default is
    // tested only when the range holds at least one width. The decimals below follow the same
    // rule.
    if (d.min_width > d.max_width) {
      at_message(k, std::string("format ") + kvhost::format_name(k) + ": smallest width " +
                        std::to_string(d.min_width) + " lies above the largest, " +
                        std::to_string(d.max_width) + ": the format has no width");
    } else if (d.default_width < d.min_width || d.default_width > d.max_width) {
      at_message(k, std::string("format ") + kvhost::format_name(k) + ": default width " +
                        std::to_string(d.default_width) + " lies outside its " + widths);
    }
    if (d.min_decimals > d.max_decimals) {
      at_message(k, std::string("format ") + kvhost::format_name(k) + ": smallest decimals " +
                        std::to_string(d.min_decimals) + " lie above the largest, " +
                        std::to_string(d.max_decimals));
    } else if (d.default_decimals < d.min_decimals || d.default_decimals > d.max_decimals) {
      at_message(k, std::string("format ") + kvhost::format_name(k) + ": default decimals " +
                        std::to_string(d.default_decimals) + " lie outside its decimals " +
                        std::to_string(d.min_decimals) + " to " + std::to_string(d.max_decimals));
    }
  }

  // What the width gives for one sample: the text's length, and whether
  // (and how) it is cut.
  struct Fit {
    int length = 0;  // composed length (date and time: of the whole local text)
    bool cut = false;
    int date_need = 0;  // date and time: the date part's length when it is cut
    int date_area = 0;
  };

  // Predicts one field. Other routines need only compose; date and time repeats the routine's own
  // steps, shrinking the decimals, choosing the date area, placing the time and dropping parts of
  // it, because each step depends on the one before.
  Fit fit(const Model& model, int format, int r, int w, const Sample& s) {
    Fit f;
    if (r != 7) {
      const Composed c = model.compose(r, w, s);
      f.length = c.length;
      const bool local_text = r == 3 || r == 4 || r == 9;
      // A text can be cut although the field is wide enough: 85 bytes at width 90 fit the field
      // but not the 80-byte local text.
      f.cut = c.length > w || (local_text && c.length > kLocalText);
      return f;
    }
    // Date and time, as the routine sizes it.
    const int a = model.length(kv::kNameMonthAbbrev + s.month);
    int d = std::max<int>(0, session_.descriptor(format).default_decimals);
    // Decimals give way so that the abbreviation's length plus 13 bytes remain. At width 20 with 6
    // decimals and a 3-byte abbreviation, 14 is less than 16, so d becomes 20 - 3 - 13 = 4.
    if (d != 0 && w - d < a + 13) d = std::max(0, w - a - 13);
    // The wider date area needs 22 bytes left after the decimals and their point. Continuing with
    // width 20 and 4 decimals, 15 remain and the area has 11 bytes.
    const int dw = w - d - (d > 0 ? 1 : 0) >= 22 ? 13 : 11;
    int dr = model.area().parameters[1][0];
    // An index outside the table would have no routine to call, and routine 7 would call for a
    // date part of its own, so both fall back to routine 1.
    if (dr < 0 || dr >= kv::kRoutineCount || dr == 7) dr = 1;
    const Composed date = model.compose(dr, dw, s);
    // The last byte of the date area, as the date routine leaves it.
    std::vector<uint8_t> area(static_cast<size_t>(dw));
    kv::FormatRequest request = {};
    double day = static_cast<double>(sample_day(s));
    request.width = dw;
    request.value = &day;
    request.output = area.data();
    request.output_size = 40;
    // The module's own date routine is run here because compose gives the last byte of the whole
    // text, while the next test needs the byte that ends up last in the area after cutting or
    // padding.
    model.area().routines[dr](&request);
    // A full stop is added only when the field has more than 6 bytes beyond the abbreviation and
    // the area does not already end in one.
    const bool stop_added = w > a + 6 && area[static_cast<size_t>(dw - 1)] != '.';
    // q is where the time starts: the date area, the added full stop if there is one, and a blank.
    // An 11-byte area with an added stop gives 13.
    const int q = dw + (stop_added ? 1 : 0) + 1;
    // A text one byte too long counts as whole when the lost byte is the full stop that is then
    // added back, as with 12 bytes in an area of 11. Any greater excess, or another last byte, is
    // a cut.
    const bool date_cut =
        date.length > dw && !(date.length == dw + 1 && date.last == '.' && stop_added);
    int t = 0;
    // The time shrinks in steps with the room left. With q at 13, widths below 15 get no time, 15
    // to 17 get 2 bytes, 18 to 20 get 5, and from 21 on 8 bytes plus the point and decimals.
    if (w < q + 2 || w <= a + 6) {
      t = 0;
    } else if (w < q + 5) {
      t = 2;
    } else if (w < q + 8) {
      t = 5;
    } else {
      t = 8 + d + (d ? 1 : 0);
      if (t > kLocalText - q) {
        // Date and time share the 80-byte local text, so decimals beyond it are dropped before the
        // length is taken. With q at 15, d becomes 56 and the time 8 + 56 + 1 = 65 bytes, which
        // ends exactly at 80.
        d = std::max(0, kLocalText - q - 9);
        t = 8 + d + (d ? 1 : 0);
      }
    }
    f.length = q + t;
    f.cut = date_cut || q + t > w;
    if (date_cut) {
      f.date_need = date.length;
      f.date_area = dw;
    }
    return f;
  }

  // The field the module writes for the sample's date at width w.
  // The date and time routine gets the second count of 08:30:05 that day.
  std::string field(int format, int r, int w, int64_t day) {
    std::vector<uint8_t> bytes(static_cast<size_t>(w));
    const kv::FormatDescriptor& d = session_.descriptor(format);
    // Date routines take a count of days, date and time a count of seconds: 8 * 3600 + 30 * 60 + 5
    // = 30605 is added to the start of the day.
    const double value =
        r == 7 ? static_cast<double>(day) * 86400.0 + 30605.0 : static_cast<double>(day);
    session_.format(format, w, std::max<int>(0, d.default_decimals), value, bytes.data());
    return quoted(converter_, bytes.data(), bytes.size());
  }

  // Tries each width of the format with all 84 pairs of month and weekday and reports at most one
  // cut per width, for the worst pair. Blank widths are gathered into ranges, and layouts over 80
  // bytes are reported once at the end.
  void check_widths(const Model& model, int k) {
    const int r = model.area().parameters[k][0];
    // check_routines has already reported such a row, and there is no routine whose text could be
    // measured.
    if (r < 0 || r >= kv::kRoutineCount) return;
    const kv::FormatDescriptor& d = session_.descriptor(k);
    const int low = std::max<int>(1, d.min_width);
    // The first width of the blank range now open, or -1 when none is. close_blank reports the
    // range and resets it, so calling it with no open range does nothing.
    int blank_from = -1;
    // The longest composition of each word-date layout, and where.
    std::vector<int> longest(8, 0);
    // Indexed by layout number, of which the highest is kWeekLong with 6, so 8 places are enough
    // for either enum. Only routines 3 and 4 fill them.
    std::vector<std::pair<int, Sample>> longest_at(8);

    auto close_blank = [&](int end) {
      if (blank_from < 0) return;
      const std::string where = blank_from == end ? ", width " + std::to_string(end)
                                                  : ", widths " + std::to_string(blank_from) +
                                                        " to " + std::to_string(end);
      at_format(k, where, "the routine writes nothing there; the field stays blank");
      blank_from = -1;
    };

    for (int w = low; w <= d.max_width; ++w) {
      Fit worst;
      Sample worst_sample{1, 0};
      bool any_text = false;
      for (int m = 1; m <= 12; ++m) {
        for (int wd = 0; wd < 7; ++wd) {
          const Sample s{m, wd};
          const Fit f = fit(model, k, r, w, s);
          any_text = any_text || f.length > 0;
          // The first cut found is taken, then any with a longer text or a longer date part. A
          // date part can be cut while the total stays the same, since the total counts the fixed
          // date area, so length alone would miss the longest date.
          const bool worse = f.cut && (!worst.cut || f.length > worst.length ||
                                       f.date_need > worst.date_need);
          if (worse) {
            worst = f;
            worst_sample = s;
          }
          const int layout = r == 3 ? choose_word(model.area().word_settings, w)
                             : r == 4 ? choose_week(model.area().week_settings, w)
                                      : -1;
          // Recorded whether or not the field cuts the text, so a layout that outgrows the 80
          // bytes is found too. The strict comparison keeps the first width and sample that reach
          // the maximum.
          if (layout >= 0 && f.length > longest[static_cast<size_t>(layout)]) {
            longest[static_cast<size_t>(layout)] = f.length;
            longest_at[static_cast<size_t>(layout)] = {w, s};
          }
        }
      }
      // A width is blank only if no sample gives text. The range stays open across such widths and
      // closes at the last of them: blank at 12 to 15 and text at 16 reports "widths 12 to 15".
      if (!any_text) {
        if (blank_from < 0) blank_from = w;
        continue;
      }
      close_blank(w - 1);
      if (!worst.cut) continue;
      const int64_t day = sample_day(worst_sample);
      std::string what;
      // date_need is above 0 only when the date part was cut, and then the finding compares it
      // with the date area instead of the whole field.
      if (worst.date_need > 0) {
        what = "date part cut: " + iso_date(day) + " needs " + std::to_string(worst.date_need) +
               " bytes, the date area holds " + std::to_string(worst.date_area);
      } else {
        what = "text cut: " + iso_date(day) + " needs " + std::to_string(worst.length) +
               " bytes";
        // The field itself was wide enough here, so the note tells the reader that the local text
        // was the limit.
        if (worst.length > kLocalText && worst.length <= w) what += " (over 80)";
      }
      at_format(k, ", width " + std::to_string(w),
                what + "; the field shows " + field(k, r, w, day));
    }
    // A blank range that runs to the largest width has no later width with text to close it.
    close_blank(d.max_width);

    for (size_t layout = 0; layout < longest.size(); ++layout) {
      if (longest[layout] <= kLocalText) continue;
      const char* name = r == 3 ? kWordLayoutNames[layout] : kWeekLayoutNames[layout];
      at_format(k, "",
                std::string("the ") + name + " layout of routine " + std::to_string(r) +
                    " composes up to " + std::to_string(longest[layout]) + " bytes (" +
                    iso_date(sample_day(longest_at[layout].second)) + " at width " +
                    std::to_string(longest_at[layout].first) +
                    "), more than its 80-byte text: the module keeps the first 80");
    }
  }

  const std::string& file_;
  int language_;
  int base_;
  const kvhost::MessageTable& all_;
  Session& session_;
  const TextConverter& converter_;
  std::vector<std::string>* out_;
};

}  // namespace

// Options are tried before the positional argument, and what neither takes is rejected. Wrong
// usage and a file without language data leave as exceptions, so the return value covers only the
// clean and the finding case.
int run_check(int argc, char** argv) {
  Args args(argc, argv, 2);
  HostOptions host_options;
  TextOptions text_options;
  std::string file;
  while (!args.done()) {
    if (args.flag("--help") || args.flag("-h")) {
      write_all(stdout, std::string(kHelp) + "  --highest-language N     check the languages 0 to N "
                                             "of the file (default 13)\n"
                                             "  --double-byte            load them as double-byte "
                                             "text (widths doubled)\n"
                                             "  --module PATH            the module file (default: "
                                             "KESTRVOL_MODULE, else\n"
                                             "                           kestrvol.so / kestrvol.dll "
                                             "next to bin/)\n" +
                                kTextOptionsHelp);
      finish_output(stdout);
      return 0;
    }
    if (take_host_option(args, &host_options) || take_text_option(args, &text_options)) continue;
    std::string value;
    if (args.positional(&value)) {
      if (!file.empty()) throw UsageError("more than one FILE given");
      file = value;
      continue;
    }
    args.reject();
  }
  if (file.empty()) throw UsageError("no FILE given");
  if (!host_options.messages.empty()) throw UsageError("check takes the file as FILE, not --messages");

  const kvhost::MessageTable all = read_messages(file);
  std::set<int> languages;
  for (const auto& message : all) {
    // This guard must precede the division, which rounds towards zero: message 30 would give -9 /
    // 17 = 0 and pass for language 0.
    if (message.first < kFirstMessage) continue;
    const int language = (message.first - kFirstMessage) / kPerLanguage;
    // One message is enough to enter a language, and its absent ones then become findings. The set
    // keeps each language once and in ascending order, which is also the order of the report.
    if (language <= host_options.highest_language) languages.insert(language);
  }
  if (languages.empty()) {
    throw FileError(file + ": no language data (no message numbered 39 + 17 L to 55 + 17 L for " +
                    "a language L from 0 to " + std::to_string(host_options.highest_language) +
                    ")");
  }

  const TextConverter converter(text_options);
  // Each language is handed to the module as language 0.
  HostOptions as_language_0 = host_options;
  // The limit given by the user has already chosen the languages above. The session gets its own
  // copy of the options with 0, because each load supplies only language 0.
  as_language_0.highest_language = 0;
  Session session(as_language_0);
  std::vector<std::string> findings;
  std::string names;
  for (int language : languages) {
    // The checks run one after another on the same session, and each load replaces the language
    // the previous check worked on. Their findings are appended in language order.
    LanguageCheck(file, language, all, session, converter, &findings).run();
    names += (names.empty() ? "" : ", ") + std::to_string(language);
  }
  std::string out;
  // Findings are written only after every language has been checked, so an exception on the way
  // leaves no partial report on standard output.
  for (const std::string& line : findings) out += line + "\n";
  out += file + ": " + (languages.size() == 1 ? "language " : "languages ") + names + ": " +
         (findings.empty() ? "clean"
                           : std::to_string(findings.size()) +
                                 (findings.size() == 1 ? " finding" : " findings")) +
         "\n";
  write_all(stdout, out);
  finish_output(stdout);
  return findings.empty() ? 0 : 1;
}

}  // namespace kvcli
