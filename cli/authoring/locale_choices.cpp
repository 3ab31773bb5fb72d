/*
 * Edits a locale's names in place and reads its date formats, holding no state between calls. The
 * steps that clean blanks walk the four name lists through one table of groups and append each
 * edit to the caller's change list. Trimming has to come before the no-break step, which replaces
 * every blank it finds, those at the ends included. Adding full stops fills an array of twelve
 * flags that removing them needs back, so the same array must go to both. Shortening works on one
 * abbreviation at a time, and the test for distinct abbreviations then looks at all twelve months.
 */
#include "cli/authoring/locale_choices.h"

#include "cli/common/codepage.h"

namespace kvcli {

namespace {

constexpr char32_t kNoBreakSpace = 0x00a0;

// Indexed by the numeric value of NameGroup, so the labels must stay in the order of its
// enumerators.
const char* const kGroupLabels[4] = {"month name", "month abbreviation", "weekday name",
                                     "weekday abbreviation"};

const NameGroup kGroups[4] = {NameGroup::kMonth, NameGroup::kMonthAbbrev, NameGroup::kWeekday,
                              NameGroup::kWeekdayAbbrev};

// The conversions of a strftime format that write a day, a month, a year.
// Flags ("-", "_", "0", "^", "#") and the E and O modifiers may stand
// between the "%" and the letter.
char conversion_part(char32_t letter) {
  switch (letter) {
    case U'd': case U'e': return 'd';
    case U'm': case U'b': case U'B': case U'h': return 'm';
    case U'Y': case U'y': case U'C': case U'G': case U'g': return 'y';
    // A composite conversion counts as the part it writes first.
    case U'F': return 'y';  // %Y-%m-%d
    case U'D': return 'm';  // %m/%d/%y
    // 0 tells the caller that this conversion decides nothing and the search goes on.
    default: return 0;
  }
}

}  // namespace

std::string name_label(NameGroup group, int index) {
  // The index counts from 0 and the label from 1: kWeekday with 0 gives "weekday name 1".
  return std::string(kGroupLabels[static_cast<int>(group)]) + " " + std::to_string(index + 1);
}

int group_size(NameGroup group) {
  return group == NameGroup::kMonth || group == NameGroup::kMonthAbbrev ? 12 : 7;
}

std::u32string* group_names(LocaleNames* names, NameGroup group) {
  switch (group) {
    case NameGroup::kMonth: return names->months;
    case NameGroup::kMonthAbbrev: return names->month_abbrevs;
    case NameGroup::kWeekday: return names->weekdays;
    case NameGroup::kWeekdayAbbrev: return names->weekday_abbrevs;
  }
  return names->months;
}

DateOrder numeric_date_order(const std::u32string& f) {
  // Stops one short of the end, so f[i + 1] exists and a lone "%" at the end is ignored.
  for (size_t i = 0; i + 1 < f.size(); ++i) {
    if (f[i] != U'%') continue;
    size_t j = i + 1;
    // Both signs are stepped over; otherwise the second one of "%%d" would pass for the start of a
    // day conversion.
    if (f[j] == U'%') {  // a literal "%"
      i = j;
      continue;
    }
    while (j < f.size() && (f[j] == U'-' || f[j] == U'_' || f[j] == U'0' || f[j] == U'^' ||
                            f[j] == U'#' || f[j] == U'E' || f[j] == U'O'))
      ++j;
    // Only flags followed the "%", so there is no letter to judge.
    if (j >= f.size()) break;
    switch (conversion_part(f[j])) {
      case 'd': return DateOrder::kDayFirst;
      case 'm': return DateOrder::kMonthFirst;
      case 'y': return DateOrder::kYearFirst;
      default: break;
    }
    // Goes on behind the letter. In "%a %d.%m." the weekday gives 0 and is passed, then "%d"
    // answers day first.
    i = j;
  }
  return DateOrder::kUnknown;
}

int numeric_date_routine(DateOrder order, int otherwise) {
  if (order == DateOrder::kDayFirst) return 9;
  if (order == DateOrder::kYearFirst) return 0;
  // Month first and unknown both end here.
  return otherwise;
}

void trim_alignment_blanks(LocaleNames* names, std::vector<NameChange>* changes) {
  for (NameGroup g : kGroups) {
    std::u32string* list = group_names(names, g);
    for (int i = 0; i < group_size(g); ++i) {
      const std::u32string had = list[i];
      const size_t first = had.find_first_not_of(U' ');
      const size_t last = had.find_last_not_of(U' ');
      // A name of blanks only has no first non-blank and becomes empty. For " 1月" first is 1 and
      // last is 2, so two characters are kept.
      const std::u32string trimmed =
          first == std::u32string::npos ? std::u32string() : had.substr(first, last - first + 1);
      if (trimmed == had) continue;
      list[i] = trimmed;
      changes->push_back(NameChange{g, i, had, trimmed,
                                    "the locale pads it with blanks to align its names; the name "
                                    "messages separate names by blanks"});
    }
  }
}

std::vector<std::string> names_with_inner_blanks(const LocaleNames& names) {
  std::vector<std::string> out;
  // group_names takes a pointer to names it may change, so a copy serves the const argument.
  LocaleNames copy = names;
  for (NameGroup g : kGroups) {
    const std::u32string* list = group_names(&copy, g);
    for (int i = 0; i < group_size(g); ++i) {
      if (list[i].find(U' ') != std::u32string::npos)
        out.push_back(name_label(g, i) + " \"" + to_utf8(list[i]) + "\"");
    }
  }
  return out;
}

void use_no_break_spaces(LocaleNames* names, std::vector<NameChange>* changes) {
  for (NameGroup g : kGroups) {
    std::u32string* list = group_names(names, g);
    for (int i = 0; i < group_size(g); ++i) {
      if (list[i].find(U' ') == std::u32string::npos) continue;
      // Kept before the loop below overwrites the name, since the change record needs both forms.
      const std::u32string had = list[i];
      for (char32_t& c : list[i]) {
        if (c == U' ') c = kNoBreakSpace;
      }
      changes->push_back(NameChange{g, i, had, list[i],
                                    "its blank is a no-break space here: the name messages "
                                    "separate names by blanks"});
    }
  }
}

bool is_mark(char32_t c) {
  if (c < 0x80)
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
  switch (c) {
    case 0x00b7:  // middle dot
    case 0x2019:  // right single quotation mark, an apostrophe
    case 0x02bc:  // modifier letter apostrophe
    case 0x0964:  // danda
    case 0x3002:  // ideographic full stop
    case 0x06d4:  // Arabic full stop
    case 0x0589:  // Armenian full stop
      return true;
    default:
      return false;
  }
}

bool is_whole_word(const std::u32string& abbreviation, const std::u32string& name) {
  std::u32string a = abbreviation;
  // At most one mark comes off, so "mar.." would keep a stop and fail the length test.
  if (!a.empty() && is_mark(a.back())) a.pop_back();
  if (a.empty() || a.size() != name.size()) return false;
  // The first characters are not compared, which lets their case differ. The sizes are equal and
  // at least 1 here, so starting at 1 stays in range; two one-character words always agree.
  return a.compare(1, std::u32string::npos, name, 1, std::u32string::npos) == 0;
}

bool locale_marks_abbreviations(const LocaleNames& names) {
  for (const std::u32string* f : {&names.long_date_format, &names.date_time_format, &names.date_format}) {
    // "%b." takes three characters, hence the margin of two.
    for (size_t i = 0; i + 2 < f->size(); ++i) {
      if ((*f)[i] != U'%') continue;
      size_t j = i + 1;
      while (j < f->size() && ((*f)[j] == U'-' || (*f)[j] == U'_' || (*f)[j] == U'^' ||
                               (*f)[j] == U'#' || (*f)[j] == U'O'))
        ++j;
      if (j + 1 < f->size() && ((*f)[j] == U'b' || (*f)[j] == U'h') && (*f)[j + 1] == U'.') return true;
      i = j;
    }
  }
  return false;
}

void mark_abbreviations(LocaleNames* names, const LocaleNames& other_form, bool added[12]) {
  // Decided once for the locale, before any abbreviation is changed.
  const bool marks = locale_marks_abbreviations(*names);
  for (int m = 0; m < 12; ++m) {
    // Cleared for every month, also when nothing is added, so the caller need not initialise the
    // array.
    added[m] = false;
    std::u32string& a = names->month_abbrevs[m];
    if (!marks || a.empty() || is_mark(a.back())) continue;
    // Either month form counts: an abbreviation that equals the name in just one of them still
    // gets no stop.
    if (is_whole_word(a, names->months[m]) || is_whole_word(a, other_form.months[m])) continue;
    a += U'.';
    added[m] = true;
  }
}

void unmark_abbreviations(LocaleNames* names, const bool added[12]) {
  for (int m = 0; m < 12; ++m) {
    std::u32string& a = names->month_abbrevs[m];
    // The last character is tested again because the abbreviation may have changed since its stop
    // was added.
    if (added[m] && !a.empty() && a.back() == U'.') a.pop_back();
  }
}

std::u32string shorten_marked(const std::u32string& abbreviation) {
  const bool marked = !abbreviation.empty() && is_mark(abbreviation.back());
  const size_t letters = abbreviation.size() - (marked ? 1 : 0);
  // Unmarked: two letters give way to the stop; marked: one letter goes.
  const size_t keep = marked ? letters - 1 : letters - 2;
  // With fewer than two letters the subtraction above can wrap around to a huge value, so letters
  // is tested first. An unmarked abbreviation of two letters gives keep 0 and also comes back
  // unchanged. A caller that shortens repeatedly must therefore stop when the result equals its
  // input.
  if (letters < 2 || keep < 1) return abbreviation;
  // "maalis" has 6 letters and keeps 4; "maal." has 4 and keeps 3. Each result is one character
  // shorter than its input, and whatever mark stood at the end is replaced by a full stop.
  return abbreviation.substr(0, keep) + U'.';
}

bool abbreviations_distinct(const LocaleNames& names, int* first, int* second) {
  for (int a = 0; a < 12; ++a) {
    for (int b = a + 1; b < 12; ++b) {
      // The comparison is exact, so case counts, and two empty abbreviations are alike.
      if (names.month_abbrevs[a] != names.month_abbrevs[b]) continue;
      *first = a;
      *second = b;
      return false;
    }
  }
  // The two outputs are left untouched here; they hold months only after false.
  return true;
}

}  // namespace kvcli
