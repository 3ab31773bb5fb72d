// kestrvol init: language data from a locale. The names come from glibc's
// locale sources (cli/authoring/locale_source.h), language 0 from en_US in the same
// folder; every width and setting is computed by the module's own layout
// code from the names (cli/authoring/suggest.h, the computation check --suggest
// prints), so that kestrvol check finds the file clean.
#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "contract/formats.h"
#include "catalogue/fixed_widths.h"
#include "catalogue/loader.h"
#include "cli/common/args.h"
#include "cli/common/codepage.h"
#include "cli/common/data_code_page.h"
#include "cli/common/file_writer.h"
#include "cli/commands.h"
#include "cli/authoring/locale_choices.h"
#include "cli/authoring/locale_source.h"
#include "cli/authoring/messages_writer.h"
#include "cli/common/output.h"
#include "cli/common/session.h"
#include "cli/authoring/suggest.h"
#include "host/format_names.h"
#include "host/messages.h"
#include "host/platform.h"

namespace kvcli {

namespace {

const char kHelp[] =
    "usage: kestrvol init --locale LOCALE [--encoding CODEPAGE] [--output FILE]\n"
    "                     [--month-form standalone|in-date] [--largest-width W]\n"
    "                     [--locales DIR] [--module PATH]\n"
    "\n"
    "Writes a complete messages file: language 13 from the locale, language 0\n"
    "English (the locale en_US), both commented as the bundled data are. Every\n"
    "name written otherwise than the locale has it gets a comment above its\n"
    "message (what the locale had, what was written, why), and one line on\n"
    "standard error sums the changes up.\n"
    "\n"
    "Names: glibc's locale sources, the text files of DIR (default\n"
    "/usr/share/i18n/locales, Debian's locales package), read as text on both\n"
    "builds: LC_TIME's day and abday (weekdays Monday first) and the month\n"
    "names. Month form: the standalone form (alt_mon and ab_alt_mon, where the\n"
    "locale has them: Polish \"marzec\", not the \"marca\" of \"5 marca\"), as\n"
    "HUNDFMN shows a month alone and the word dates write it year first, which\n"
    "is no sentence; --month-form in-date takes mon and abmon instead.\n"
    "  - Blanks glibc pads names with to align them (\"jaan \") are dropped; a\n"
    "    blank inside a name becomes a no-break space where the code page has\n"
    "    one (the name messages separate names by blanks), else an error.\n"
    "  - Abbreviations are the locale's own. A full stop is added only where\n"
    "    the locale's own date formats write one after the abbreviation\n"
    "    (\"%b.\", Hungarian), never to one that is the whole word (\"Mai\").\n"
    "  - Capitals after an abbreviation's first letter are written as routines\n"
    "    3 and 4 show them (through the host's mapping table).\n"
    "  - The widths the module fixes (HUNDFDE 12 to 14, HUNDFMY 9, HUNDFDT's\n"
    "    11-byte date area) hold an abbreviation of 5 bytes at most: the stops\n"
    "    init added are left out first (of every month); then a longer one is\n"
    "    shortened, ending in a full stop that marks it (\"maalis\" gives\n"
    "    \"maal.\"). Two months that would read alike are an error naming both.\n"
    "Entries 39 and 42 are the text between the year and the month in the\n"
    "locale's date formats (else a blank), entry 40 two blanks, entry 44 a\n"
    "full stop.\n"
    "\n"
    "Numbers: HUNDFDD takes routine 9 (\"16.6.2004\") where the locale's d_fmt\n"
    "writes the day first, routine 0 (\"2004.6.16.\") where it writes the year\n"
    "first; no routine writes the month first (en_US), so such a locale keeps\n"
    "routine 0 as language 13, and English as language 0 routine 9, as the\n"
    "bundled data have. Every other format keeps its routine (row k names\n"
    "routine k); HUNDFDT's decimals are 0 to 6 with default 0, and every width\n"
    "and setting is computed by the module's own layout code, run on every\n"
    "month and weekday (kestrvol check --suggest prints the same computation):\n"
    "  - the largest and the default width: the smallest from which every wider\n"
    "    field shows the same text (HUNDFDT: hh:mm:ss, at 6 and 0 decimals);\n"
    "  - the smallest width: the smallest from which on no width cuts a text,\n"
    "    leaves the field blank or runs a month name into the day;\n"
    "  - row 3's and row 4's settings: each layout from the smallest width that\n"
    "    holds it for every date without running a month name into the day\n"
    "    (and one more than the layout before).\n"
    "\n"
    "Code page: --encoding, else the locale name's code set, else the one\n"
    "glibc's SUPPORTED file lists for the locale (DIR/SUPPORTED or\n"
    "DIR/../SUPPORTED), else the first that holds the names: ISO-8859-1,\n"
    "ISO-8859-2, ISO-8859-15, CP1250, CP1252, those SUPPORTED lists, every other\n"
    "single-byte one, then the double-byte ones. The file declares it in its\n"
    "first line.\n"
    "\n"
    "Errors (one line, exit status 2, no file written): a locale the folder\n"
    "does not know, a name the code page cannot hold, an empty name, a blank\n"
    "inside a name without a no-break space, an abbreviation that cannot be\n"
    "shortened or two that would read alike, names the module's 500-byte name\n"
    "text cannot hold.\n"
    "\n"
    "Output: standard output, or --output FILE, written whole or not at all: to\n"
    "a temporary file of its own in FILE's folder, renamed to FILE once every\n"
    "byte is written. On any failure (no room, a size limit, a read-only\n"
    "folder) FILE is as it was, the temporary file is gone, and one line says\n"
    "why (exit status 2). Writers of one FILE at once each leave a whole file.\n"
    "\n"
    "Options:\n"
    "  --locale LOCALE     the locale: hu_HU, de_DE, fr_FR.ISO-8859-15, ...\n"
    "  --encoding CODEPAGE the code page of the file (see above)\n"
    "  --month-form FORM   standalone (the default) or in-date\n"
    "  --largest-width W   every format's largest width at least W (1 to 300),\n"
    "                      where the module does not fix it; the default widths\n"
    "                      stay\n"
    "  --output FILE       the file to write (default: standard output)\n"
    "  --locales DIR       the locale sources (default /usr/share/i18n/locales)\n"
    "  --module PATH       the module file (default: KESTRVOL_MODULE, else\n"
    "                      kestrvol.so / kestrvol.dll next to bin/)\n";

const char kEnglishLocale[] = "en_US";
// HUNDFDT's decimals: smallest, largest, default.
constexpr int kDecimals[3] = {0, 6, 0};
// Rounds of shortening month abbreviations, at most.
constexpr int kMostRounds = 32;
constexpr char32_t kNoBreakSpace = 0x00a0;

// Empty names, which the language data cannot hold. Said in UTF-8, before
// the code page.
void check_locale_names(const LocaleNames& names, const std::string& locale) {
  const NameGroup groups[4] = {NameGroup::kMonth, NameGroup::kMonthAbbrev, NameGroup::kWeekday,
                               NameGroup::kWeekdayAbbrev};
  LocaleNames copy = names;
  for (NameGroup g : groups) {
    const std::u32string* list = group_names(&copy, g);
    for (int i = 0; i < group_size(g); ++i) {
      if (list[i].empty())
        throw FileError("locale " + locale + ": " + name_label(g, i) +
                        " is empty: the language data need every name");
    }
  }
}

bool file_exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string supported_file(const std::string& dir) {
  const std::string inside = dir + "/SUPPORTED";
  if (file_exists(inside)) return inside;
  return dir + "/../SUPPORTED";
}

// Rows that load: each format's routine (HUNDFDD's `date_routine`),
// placeholder widths, HUNDFDT's decimals, zero settings. The widths are
// computed from them.
void placeholder_rows(LanguageData* l, int date_routine) {
  for (int r = 0; r < kv::kParameterRows; ++r) {
    std::vector<int>& row = l->rows[r];
    row.assign(kv::kRowNumbers, 0);
    if (r < kv::kFormatCount) {
      row[0] = r;
      row[1] = row[3] = row[5] = 1;
    }
  }
  l->rows[kv::kHundfdd][0] = date_routine;
  l->rows[kv::kHundfdt][2] = kDecimals[0];
  l->rows[kv::kHundfdt][4] = kDecimals[1];
  l->rows[kv::kHundfdt][6] = kDecimals[2];
  l->rows[kv::kHundfwdx].resize(kv::kRowNumbers + kv::kWordSettingNumbers, 0);
  l->rows[kv::kHundfwkx].resize(kv::kRowNumbers + kv::kWeekSettingNumbers, 0);
}

// Text for a comment in the file's code page: a character the code page
// lacks is written U+XXXX.
std::string comment_text(const std::string& utf8, const CodePage& code_page) {
  const std::u32string text = decode_utf8(utf8, "(comment)");
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t taken = 0;
    if (code_page.encode(text, i, &out, &taken) && taken > 0) {
      i += taken;
      continue;
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(text[i]));
    out += code;
    ++i;
  }
  return out;
}

// One locale's names on the way to the file, with what init changed.
struct LocaleLanguage {
  std::string locale;
  LocaleNames names;         // as they will be written
  LocaleNames other_form;    // the locale's other month form, blanks trimmed
  std::vector<NameChange> changes;
  bool stop_added[12] = {};  // a full stop the locale's "%b." asks for
  std::string stops_left_out;  // why those stops are left out, if they are
  DateOrder order = DateOrder::kUnknown;
  int date_routine = 0;
};

LocaleLanguage read_language(const std::string& locale, const std::string& dir, MonthForm form,
                             int language) {
  LocaleLanguage out;
  out.locale = locale;
  out.names = read_locale_names(locale, dir, form);
  out.other_form = read_locale_names(
      locale, dir, form == MonthForm::kStandalone ? MonthForm::kInDate : MonthForm::kStandalone);
  trim_alignment_blanks(&out.names, &out.changes);
  std::vector<NameChange> ignored;
  trim_alignment_blanks(&out.other_form, &ignored);
  check_locale_names(out.names, locale);
  out.order = numeric_date_order(out.names.date_format);
  // No routine writes the month first: such a locale keeps the routine the
  // bundled data give its language number.
  out.date_routine = numeric_date_routine(
      out.order, language == kv::kFallbackLanguage ? kv::kRoutineNumericDmy : kv::kRoutineNumericYmd);
  return out;
}

// The names as the code page is chosen by: a blank inside a name as the
// no-break space it will become.
void add_texts(const LocaleNames& names, std::vector<std::u32string>* texts) {
  LocaleNames copy = names;
  for (NameGroup g : {NameGroup::kMonth, NameGroup::kMonthAbbrev, NameGroup::kWeekday,
                      NameGroup::kWeekdayAbbrev}) {
    const std::u32string* list = group_names(&copy, g);
    for (int i = 0; i < group_size(g); ++i) {
      std::u32string text = list[i];
      for (char32_t& c : text) {
        if (c == U' ') c = kNoBreakSpace;
      }
      texts->push_back(text);
    }
  }
}

bool holds(const CodePage& page, const std::vector<std::u32string>& texts, uint32_t* lacking) {
  for (const std::u32string& text : texts) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
      size_t taken = 0;
      if (!page.encode(text, i, &out, &taken) || taken == 0) {
        *lacking = text[i];
        return false;
      }
      i += taken;
    }
  }
  return true;
}

// The first code page that holds the texts, the single-byte ones first
// (the preferred Western ones, then by name), then the double-byte ones;
// null when none does.
const CodePage* holding_code_page(const std::vector<std::u32string>& texts) {
  uint32_t lacking = 0;
  for (const char* name : {"ISO-8859-1", "ISO-8859-2", "ISO-8859-15", "CP1250", "CP1252"}) {
    const CodePage* page = CodePage::find(name);
    if (page && holds(*page, texts, &lacking)) return page;
  }
  for (const CodePage* page : CodePage::all()) {
    if (!page->double_byte() && holds(*page, texts, &lacking)) return page;
  }
  // The double-byte code pages of their countries' own use first, so that
  // Japanese names are not written in a Korean code page that happens to
  // hold them.
  for (const char* name : {"SHIFT_JIS", "EUC-KR", "GB2312", "GBK", "BIG5", "BIG5-HKSCS"}) {
    const CodePage* page = CodePage::find(name);
    if (page && holds(*page, texts, &lacking)) return page;
  }
  for (const CodePage* page : CodePage::all()) {
    if (page->double_byte() && holds(*page, texts, &lacking)) return page;
  }
  return nullptr;
}

// The code page of the file when --encoding gives none (codepage.h's
// default_code_page; a double-byte one by holding_code_page's order),
// checked to hold the names. Where it does not, or
// none is found, the error names the cause and the way out: another code
// page that holds them, or none (the names need UTF-8).
const CodePage& chosen_code_page(const std::string& locale, const std::string& supported,
                                 const std::vector<std::u32string>& texts) {
  const CodePage* page = nullptr;
  std::string why;
  try {
    page = &default_code_page(locale, supported, texts);
  } catch (const CodePageError& e) {
    why = e.what();
  }
  uint32_t lacking = 0;
  if (page && holds(*page, texts, &lacking)) {
    // Among the double-byte ones, the order above, unless the locale's
    // name or SUPPORTED entry names the code page.
    const bool named = locale.find('.') != std::string::npos || !supported_code_page(locale, supported).empty();
    const CodePage* preferred = page->double_byte() && !named ? holding_code_page(texts) : nullptr;
    return preferred ? *preferred : *page;
  }
  if (page) why = "locale " + locale + ": " + describe_character(lacking) + " is not in " + page->name();
  if (const CodePage* other = holding_code_page(texts))
    throw CodePageError(why + "; use --encoding " + other->name() + ", which holds its names");
  // A character no code page holds names the cause.
  for (const std::u32string& text : texts) {
    for (char32_t c : text) {
      bool anywhere = false;
      const std::vector<std::u32string> one{std::u32string(1, c)};
      for (const CodePage* p : CodePage::all()) anywhere = anywhere || holds(*p, one, &lacking);
      if (!anywhere)
        throw CodePageError("locale " + locale + ": its names need UTF-8 (" + describe_character(c) +
                            " is in no code page of one or two bytes a character); the host's text is "
                            "single- or double-byte");
    }
  }
  throw CodePageError("locale " + locale + ": its names need UTF-8 (no code page of one or two bytes a "
                      "character holds all of them); the host's text is single- or double-byte");
}

// Blanks inside names become no-break spaces where the code page has one;
// else the locale is refused, naming the name.
void settle_inner_blanks(LocaleLanguage* l, const CodePage& code_page) {
  const std::vector<std::string> blanks = names_with_inner_blanks(l->names);
  if (blanks.empty()) return;
  std::string bytes;
  size_t taken = 0;
  if (!code_page.encode(std::u32string(1, kNoBreakSpace), 0, &bytes, &taken)) {
    throw FileError("locale " + l->locale + ": " + blanks[0] +
                    " holds a blank, which the name messages put between names, and " +
                    code_page.name() + " has no no-break space to write instead");
  }
  use_no_break_spaces(&l->names, &l->changes);
}

// Routines 3 and 4 write a month abbreviation's letters after the first
// through the host's mapping table, the others as stored: an abbreviation
// with capitals there ("MFómh") is written as routines 3 and 4 show it, so
// that every routine writes it alike; each such change recorded.
void write_as_mapped(LocaleLanguage* l, const CodePage& code_page) {
  const uint8_t* mapping = host_mapping_table(code_page);
  for (int m = 0; m < 12; ++m) {
    std::u32string& abbreviation = l->names.month_abbrevs[m];
    std::string bytes = encode(abbreviation, code_page,
                               "locale " + l->locale + ", month abbreviation " + std::to_string(m + 1) +
                                   " \"" + to_utf8(abbreviation) + "\"");
    const std::string stored = bytes;
    for (size_t j = 1; j < bytes.size(); ++j)
      bytes[j] = static_cast<char>(mapping[static_cast<uint8_t>(bytes[j])]);
    if (bytes == stored) continue;
    const std::u32string had = abbreviation;
    abbreviation = decode_utf8(
        code_page_to_utf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), code_page),
        "(mapped)");
    l->changes.push_back(NameChange{NameGroup::kMonthAbbrev, m, had, abbreviation,
                                    "routines 3 and 4 write the letters after the first through "
                                    "the host's mapping table, the other routines as stored: "
                                    "written as all of them show it"});
  }
}

// The language's data, its rows computed on the module. Abbreviations a
// fixed width cuts lose the stops init added (all of them), then are
// shortened with a marking stop, each change recorded.
LanguageData language_data(LocaleLanguage& source, int language, const std::string& title,
                           const CodePage& code_page, Session& session) {
  LocaleNames& names = source.names;
  write_as_mapped(&source, code_page);
  mark_abbreviations(&names, source.other_form, source.stop_added);
  std::u32string before_shortening[12];
  for (int m = 0; m < 12; ++m) before_shortening[m] = names.month_abbrevs[m];
  std::string reason[12];
  LanguageData result;
  for (int round = 0;; ++round) {
    LanguageData l;
    l.language = language;
    l.title = title;
    set_locale_names(names, code_page, source.locale, &l);
    try {
      check_language_names(l);
    } catch (const MessagesWriterError& e) {
      throw FileError("locale " + source.locale + ", " + e.what());
    }
    placeholder_rows(&l, source.date_routine);
    // The data loaded as the module's language 0, as check loads them.
    LanguageData as_loaded = l;
    as_loaded.language = 0;
    const std::string text = write_messages_file({as_loaded}, code_page, source.locale);
    kvhost::MessageTable table;
    std::string error;
    if (!kvhost::parse_messages(text, "(init)", &table, &error)) throw FileError(error);
    session.load(std::move(table));
    SuggestedRows rows = suggest_rows(session.area(), session.host().context()->char_mapping);
    bool cut = false, done[12] = {};
    for (const WidthProblem& p : rows.problems) cut = cut || p.month > 0;
    for (const WidthProblem& p : rows.problems) {
      const std::string where = std::string(kvhost::format_name(p.format)) +
                                (p.width > 0 ? " at width " + std::to_string(p.width) : "");
      // What an abbreviation a fixed width cuts gives is measured again
      // once it is shorter.
      if (p.month == 0 && !cut) throw FileError("locale " + source.locale + ": " + where + ": " + p.what);
      if (p.month == 0) continue;
      if (done[p.month - 1]) continue;
      done[p.month - 1] = true;
      if (reason[p.month - 1].empty()) reason[p.month - 1] = where + " cuts it (" + p.what + ")";
    }
    if (!cut) {
      for (int r = 0; r < kv::kParameterRows; ++r) l.rows[r] = rows.rows[r];
      result = l;
      break;
    }
    bool any_added = false;
    for (int m = 0; m < 12; ++m) any_added = any_added || source.stop_added[m];
    if (any_added) {
      // The months read alike: without the stops, all of them.
      for (int m = 0; m < 12 && source.stops_left_out.empty(); ++m) {
        if (done[m])
          source.stops_left_out = "\"" + to_utf8(names.month_abbrevs[m]) + "\" does not fit: " + reason[m];
      }
      unmark_abbreviations(&names, source.stop_added);
      for (int m = 0; m < 12; ++m) {
        source.stop_added[m] = false;
        before_shortening[m] = names.month_abbrevs[m];
      }
      continue;
    }
    for (int m = 0; m < 12; ++m) {
      if (!done[m]) continue;
      std::u32string& abbreviation = names.month_abbrevs[m];
      const std::u32string shorter = shorten_marked(abbreviation);
      if (shorter == abbreviation || round >= kMostRounds) {
        throw FileError("locale " + source.locale + ": month abbreviation " + std::to_string(m + 1) +
                        " \"" + to_utf8(abbreviation) + "\": " + reason[m] +
                        ", and the module fixes that format's widths");
      }
      abbreviation = shorter;
    }
    int first = 0, second = 0;
    if (!abbreviations_distinct(names, &first, &second)) {
      throw FileError("locale " + source.locale + ": month abbreviations " + std::to_string(first + 1) +
                      " \"" + to_utf8(before_shortening[first]) + "\" and " + std::to_string(second + 1) +
                      " \"" + to_utf8(before_shortening[second]) + "\" would both read \"" +
                      to_utf8(names.month_abbrevs[first]) + "\" where " + reason[first]);
    }
  }
  for (int m = 0; m < 12; ++m) {
    if (names.month_abbrevs[m] == before_shortening[m]) continue;
    source.changes.push_back(NameChange{NameGroup::kMonthAbbrev, m, before_shortening[m],
                                        names.month_abbrevs[m],
                                        "shortened, the stop marks it: " + reason[m]});
  }
  return result;
}

// --largest-width: every format's largest width at least `wide`, where the
// module does not fix it. Above the smallest computed largest width every
// field shows the same text, so the data stay clean.
void widen_largest(LanguageData* l, int wide) {
  for (int k = 0; k < kv::kFormatCount; ++k) {
    std::vector<int>& row = l->rows[k];
    int min = row[1], max = std::max(row[3], wide), def = row[5];
    kv::apply_fixed_widths(k, &min, &max, &def);
    row[3] = max;
  }
}

// The comments that say what init chose and changed.
void add_notes(const LocaleLanguage& source, const CodePage& code_page, LanguageData* l) {
  const char* order = source.order == DateOrder::kDayFirst     ? "the day first"
                      : source.order == DateOrder::kYearFirst  ? "the year first"
                      : source.order == DateOrder::kMonthFirst ? "the month first"
                                                               : "no day, month and year";
  std::string note = "HUNDFDD: routine " + std::to_string(source.date_routine) + ", as the locale's d_fmt \"" +
                     to_utf8(source.names.date_format) + "\" writes " + order;
  if (source.order == DateOrder::kMonthFirst || source.order == DateOrder::kUnknown)
    note = "HUNDFDD: routine " + std::to_string(source.date_routine) + "; the locale's d_fmt \"" +
           to_utf8(source.names.date_format) + "\" writes " + order +
           ", which no routine does (the routine the bundled data give this language)";
  l->notes.push_back(comment_text(note, code_page));
  std::string stops;
  for (int m = 0; m < 12; ++m) {
    if (source.stop_added[m]) stops += (stops.empty() ? "" : ", ") + std::to_string(m + 1);
  }
  if (!stops.empty())
    l->name_notes[1].push_back(comment_text(
        "Abbreviations " + stops + " end in a full stop, as the locale's dates write them (\"%b.\").",
        code_page));
  if (!source.stops_left_out.empty())
    l->name_notes[1].push_back(comment_text(
        "The locale's dates write a full stop after the abbreviation (\"%b.\"); left out of every "
        "month, as " + source.stops_left_out,
        code_page));
  for (const NameChange& c : source.changes) {
    l->name_notes[static_cast<int>(c.group)].push_back(
        comment_text(name_label(c.group, c.index) + ": the locale has \"" + to_utf8(c.had) +
                         "\", written \"" + to_utf8(c.written) + "\": " + c.why,
                     code_page));
  }
}

std::string summary(const LocaleLanguage& source) {
  std::string out;
  for (const NameChange& c : source.changes)
    out += (out.empty() ? "" : "; ") + name_label(c.group, c.index) + " \"" + to_utf8(c.had) + "\" -> \"" +
           to_utf8(c.written) + "\"";
  return out;
}

}  // namespace

int run_init(int argc, char** argv) {
  Args args(argc, argv, 2);
  std::string locale, encoding, output, dir = kDefaultLocalesDir, module, month_form, largest;
  while (!args.done()) {
    if (args.flag("--help") || args.flag("-h")) {
      write_all(stdout, kHelp);
      finish_output(stdout);
      return 0;
    }
    if (args.value("--locale", &locale) || args.value("--encoding", &encoding) ||
        args.value("--output", &output) || args.value("--locales", &dir) ||
        args.value("--module", &module) || args.value("--month-form", &month_form) ||
        args.value("--largest-width", &largest)) {
      continue;
    }
    args.reject();
  }
  if (locale.empty()) throw UsageError("no --locale given");
  if (dir.empty()) throw UsageError("--locales needs a folder");

  MonthForm form = MonthForm::kStandalone;
  if (month_form == "in-date") form = MonthForm::kInDate;
  else if (!month_form.empty() && month_form != "standalone")
    throw UsageError("--month-form takes standalone or in-date, not " + month_form);

  LocaleLanguage own = read_language(locale, dir, form, kv::kOwnLanguage);
  LocaleLanguage english = read_language(kEnglishLocale, dir, form, kv::kFallbackLanguage);
  std::vector<std::u32string> texts;
  add_texts(own.names, &texts);
  add_texts(english.names, &texts);
  const CodePage& code_page =
      encoding.empty() ? chosen_code_page(locale, supported_file(dir), texts) : CodePage::get(encoding);
  settle_inner_blanks(&own, code_page);
  settle_inner_blanks(&english, code_page);

  HostOptions options;
  options.highest_language = 0;  // each language is loaded as language 0
  options.module = module;
  Session session(options);
  session.host().set_char_mapping(host_mapping_table(code_page));
  std::vector<LanguageData> languages;
  languages.push_back(language_data(own, kv::kOwnLanguage, locale, code_page, session));
  languages.push_back(language_data(english, kv::kFallbackLanguage,
                                    std::string("English, ") + kEnglishLocale, code_page, session));
  if (!largest.empty()) {
    const int wide = parse_int(largest, "--largest-width", 1, kWidestSearched);
    for (LanguageData& l : languages) widen_largest(&l, wide);
  }
  add_notes(own, code_page, &languages[0]);
  add_notes(english, code_page, &languages[1]);
  const std::string text =
      write_messages_file(languages, code_page,
                          "the glibc locale sources " + locale + " and " + kEnglishLocale +
                              " (" + dir + ")");
  if (output.empty()) {
    write_all(stdout, text);
    finish_output(stdout);
  } else {
    write_file_whole(output, text);
  }
  const std::string own_changes = summary(own), english_changes = summary(english);
  const size_t changed = own.changes.size() + english.changes.size();
  std::string line = "kestrvol init: " + locale + " in " + code_page.name() + ": ";
  if (changed == 0) {
    line += "no name changed";
  } else {
    line += std::to_string(changed) + (changed == 1 ? " name" : " names") + " changed, each commented in the file: ";
    if (!own_changes.empty()) line += "language 13 " + own_changes;
    if (!english_changes.empty()) line += std::string(own_changes.empty() ? "" : "; ") + "language 0 " + english_changes;
  }
  if (!own.stops_left_out.empty())
    line += "; the stops the locale writes after the abbreviations left out, as " + own.stops_left_out;
  if (own.order == DateOrder::kMonthFirst || own.order == DateOrder::kUnknown)
    line += "; HUNDFDD routine " + std::to_string(own.date_routine) + " (year first): d_fmt \"" +
            to_utf8(own.names.date_format) + "\" writes " +
            (own.order == DateOrder::kMonthFirst ? "the month first" : "no day, month and year") +
            ", which no routine does";
  std::fprintf(stderr, "%s\n", line.c_str());
  return 0;
}

}  // namespace kvcli
