// What kestrvol init makes of a locale's LC_TIME for the language data, and
// every change it makes to the names on the way. Pure functions on the
// names read from glibc's locale sources (locale_source.h); no module, no
// file. The widths the module fixes are measured elsewhere (suggest.h);
// the changes they force come back here to be made and reported.
//
// The rules, in the order init applies them:
//
//   - Month form. glibc's mon is the form used with a day ("5 marca"),
//     alt_mon the form a reader expects where the name stands alone
//     ("marzec"). HUNDFMN writes the name alone, and the word dates write
//     it year first, which is no sentence of any language that has both
//     forms; so the standalone form is the default (alt_mon, ab_alt_mon
//     where the locale has them) and --month-form in-date takes mon and
//     abmon instead.
//   - Alignment blanks. Some sources pad names to one length (et_EE
//     "jaan ", nn_NO "sundag ", ja_JP " 1月"); the blanks at either end are
//     dropped, each reported.
//   - A blank inside a name (Irish "Meán Fómhair"): the name messages
//     separate names by blanks, so it becomes a no-break space (U+00A0)
//     where the code page holds one, reported; otherwise the locale is
//     refused naming the name.
//   - The full stop after an abbreviation. The abbreviation is the
//     locale's own. A stop is added only where the locale itself marks a
//     shortened month name so (a date format that writes "%b." — hu_HU,
//     fo_FO), and never on an abbreviation that is the whole word (de_DE
//     "Mai", fr_FR "mars", sv_SE "maj", nl_NL "mei", en_US "May"). A
//     locale whose abmon already carries its marks (fr_FR "janv." beside
//     "juin") is taken as it is. The routines that write the abbreviation
//     (1, 3, 4, 6 and the date part of 7) all write it as stored, so one
//     rule serves all of them; routine 1 writes it straight before the day
//     by its layout ("4.Jun16.").
//   - Widths the module fixes. An abbreviation longer than the date with
//     month abbreviation's fixed widths and the date and time's 11-byte
//     date area hold: first the stops this file added are left out (all of
//     them, so that the months read alike); then the abbreviation is
//     shortened to the letters that fit and a full stop, which marks the
//     shortening ("maalis" gives "maal."), reported.
//   - The numeric date. HUNDFDD gets routine 9 (day, month, year, with its
//     own fixed marks: "16.6.2004") where d_fmt writes the day first,
//     routine 0 (year, month, day) where it writes the year first. No
//     routine writes the month first (en_US "%m/%d/%Y"): such a locale
//     keeps the routine the bundled data give its language number (0 for
//     language 13, 9 for English as language 0).
#ifndef KESTRVOL_CLI_AUTHORING_LOCALE_CHOICES_H
#define KESTRVOL_CLI_AUTHORING_LOCALE_CHOICES_H

#include <string>
#include <vector>

#include "cli/authoring/locale_source.h"

namespace kvcli {

// Which group a changed name belongs to, as the name messages order them.
enum class NameGroup { kMonth, kMonthAbbrev, kWeekday, kWeekdayAbbrev };

// One name written otherwise than the locale has it.
struct NameChange {
  NameGroup group;
  int index;               // 0-based within the group (weekdays Monday first)
  std::u32string had;      // as the locale has it
  std::u32string written;  // as the file holds it
  std::string why;         // "glibc's alignment blank", ...
};

// "month abbreviation 3", "weekday name 1": for comments and messages.
std::string name_label(NameGroup group, int index);

// The names of a group (12 or 7 of them).
std::u32string* group_names(LocaleNames* names, NameGroup group);
int group_size(NameGroup group);

enum class DateOrder { kUnknown, kDayFirst, kMonthFirst, kYearFirst };

// The order of day, month and year in a strftime date format: the first of
// the three conversions decides ("%d.%m.%Y" day first, "%Y-%m-%d" and "%F"
// year first, "%m/%d/%y" and "%D" month first). kUnknown when it lacks one.
DateOrder numeric_date_order(const std::u32string& date_format);

// The routine of HUNDFDD for that order: 9 day first, 0 year first, else
// `otherwise`.
int numeric_date_routine(DateOrder order, int otherwise);

// Drops the blanks at both ends of every name, recording each change.
void trim_alignment_blanks(LocaleNames* names, std::vector<NameChange>* changes);

// The names that hold a blank inside (after trimming), as their labels:
// "month name 9 "Meán Fómhair"". Empty when none does.
std::vector<std::string> names_with_inner_blanks(const LocaleNames& names);

// Every blank inside a name becomes U+00A0, recorded. The caller has made
// sure the code page holds U+00A0.
void use_no_break_spaces(LocaleNames* names, std::vector<NameChange>* changes);

// Whether an abbreviation is the whole word: as long as the month name and
// equal to it after the first character (so "Май" and "май" agree). A final
// mark of the abbreviation is not counted.
bool is_whole_word(const std::u32string& abbreviation, const std::u32string& name);

// Whether the locale's date formats write a full stop straight after the
// month abbreviation ("%b."): the locale marks a shortened month name so.
bool locale_marks_abbreviations(const LocaleNames& names);

// Whether the character ends a word: a mark (punctuation, symbol) does
// not, a letter does. Used for "ends in a mark".
bool is_mark(char32_t c);

// Adds a full stop to each abbreviation that is shortened (not the whole
// word in `names` or in `other_form`, the locale's other month form) and
// does not end in a mark, when the locale marks abbreviations so. The
// months that got one are set in added[12]. Records nothing: the stop is
// the locale's own marking, said once in the file's header.
void mark_abbreviations(LocaleNames* names, const LocaleNames& other_form, bool added[12]);

// Leaves out the stops mark_abbreviations added.
void unmark_abbreviations(LocaleNames* names, const bool added[12]);

// The abbreviation one letter shorter, ending in a full stop that marks
// the shortening: "maalis" gives "maal.", "maal." gives "maa.". One of a
// single letter (with or without its stop) comes back unchanged.
std::u32string shorten_marked(const std::u32string& abbreviation);

// Two months whose abbreviations read alike (after a shortening: vi_VN
// "Thg 10", "Thg 11" and "Thg 12" would all give "Thg."): false, with the
// months (0-based) in *first and *second. Such a shortening is refused,
// naming both months.
bool abbreviations_distinct(const LocaleNames& names, int* first, int* second);

}  // namespace kvcli

#endif
