// kestrvol init: language data from a locale. The names come from glibc's
// locale sources (cli/authoring/locale_source.h), language 0 from en_US in the same
// folder; every width and setting is computed by the module's own layout
// code from the names (cli/authoring/suggest.h, the computation check --suggest
// prints), so that kestrvol check finds the file clean.
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "contract/formats.h"
#include "catalogue/loader.h"
#include "cli/common/args.h"
#include "cli/common/codepage.h"
#include "cli/common/data_code_page.h"
#include "cli/common/file_writer.h"
#include "cli/commands.h"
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
    "                     [--locales DIR] [--module PATH]\n"
    "\n"
    "Writes a complete messages file: language 13 from the locale, language 0\n"
    "English (the locale en_US), both commented as the bundled data are.\n"
    "\n"
    "Names: glibc's locale sources, the text files of DIR (default\n"
    "/usr/share/i18n/locales, Debian's locales package), read as text on both\n"
    "builds: LC_TIME's mon, abmon, day and abday, weekdays Monday first. The\n"
    "month abbreviations are made to end in a mark (\"jún\" gives \"jún.\") so\n"
    "that routine 1 keeps the day apart; entries 39 and 42 are the text between\n"
    "the year and the month in the locale's date formats (else a blank), entry\n"
    "40 two blanks, entry 44 a full stop.\n"
    "\n"
    "Numbers: every format keeps its routine (row k names routine k), HUNDFDT's\n"
    "decimals are 0 to 6 with default 0, and every width and setting is computed\n"
    "by the module's own layout code, run on every month and weekday:\n"
    "  - the largest width is the smallest from which every wider field shows\n"
    "    the same text (the fullest layout, whole; HUNDFDT with 6 decimals);\n"
    "  - the default width the same (HUNDFDT: hh:mm:ss without decimals);\n"
    "  - the smallest width the smallest from which on no width cuts a text or\n"
    "    leaves the field blank;\n"
    "  - row 3's and row 4's settings: each layout from the smallest width\n"
    "    that holds it for every date (and one more than the layout before);\n"
    "  - the widths the module fixes stay fixed: HUNDFDE 12 to 14, default 12;\n"
    "    HUNDFMY smallest and default 9; HUNDFDT smallest 12. A month\n"
    "    abbreviation that one of them cuts is shortened one letter at a time\n"
    "    before its final mark (\"szept.\" gives \"szep.\", which the 11-byte date\n"
    "    area of HUNDFDT holds); one that cannot be shortened is an error.\n"
    "kestrvol check --suggest FILE prints the same computation for a file.\n"
    "\n"
    "Code page: --encoding, else the locale name's code set, else the\n"
    "single-byte code set glibc's SUPPORTED file lists for the locale (DIR/\n"
    "SUPPORTED or DIR/../SUPPORTED), else the first built-in code page that\n"
    "holds the names. Built in: ISO-8859-1, ISO-8859-2, ISO-8859-15, CP1250,\n"
    "CP1252.\n"
    "\n"
    "Errors (one line, exit status 2, no file written): a locale the folder\n"
    "does not know, a name the code page cannot hold, a name that holds a blank\n"
    "(the name messages separate names by blanks) or is empty, names the\n"
    "module's 500-byte name text cannot hold.\n"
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
    "  --output FILE       the file to write (default: standard output)\n"
    "  --locales DIR       the locale sources (default /usr/share/i18n/locales)\n"
    "  --module PATH       the module file (default: KESTRVOL_MODULE, else\n"
    "                      kestrvol.so / kestrvol.dll next to bin/)\n";

const char kEnglishLocale[] = "en_US";
// HUNDFDT's decimals: smallest, largest, default.
constexpr int kDecimals[3] = {0, 6, 0};
// Rounds of shortening month abbreviations, at most.
constexpr int kMostRounds = 32;

// Names the name messages cannot hold: empty, or holding a blank (which
// separates names there). Said in UTF-8, before the code page.
void check_locale_names(const LocaleNames& names, const std::string& locale) {
  const auto check = [&](const std::u32string& name, const char* what, int number) {
    const std::string which = "locale " + locale + ": " + what + " " + std::to_string(number);
    if (name.empty()) throw FileError(which + " is empty: the language data need every name");
    if (name.find(U' ') != std::u32string::npos)
      throw FileError(which + " \"" + to_utf8(name) +
                      "\" holds a blank, which the name messages put between names: the "
                      "language data cannot hold it");
  };
  for (int i = 0; i < 12; ++i) {
    check(names.months[i], "month name", i + 1);
    check(names.month_abbrevs[i], "month abbreviation", i + 1);
  }
  for (int i = 0; i < 7; ++i) {
    check(names.weekdays[i], "weekday name", i + 1);
    check(names.weekday_abbrevs[i], "weekday abbreviation", i + 1);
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

// Rows that load: each format's routine, placeholder widths, HUNDFDT's
// decimals, zero settings. The widths are computed from them.
void placeholder_rows(LanguageData* l) {
  for (int r = 0; r < kv::kParameterRows; ++r) {
    std::vector<int>& row = l->rows[r];
    row.assign(kv::kRowNumbers, 0);
    if (r < kv::kFormatCount) {
      row[0] = r;
      row[1] = row[3] = row[5] = 1;
    }
  }
  l->rows[kv::kHundfdt][2] = kDecimals[0];
  l->rows[kv::kHundfdt][4] = kDecimals[1];
  l->rows[kv::kHundfdt][6] = kDecimals[2];
  l->rows[kv::kHundfwdx].resize(kv::kRowNumbers + kv::kWordSettingNumbers, 0);
  l->rows[kv::kHundfwkx].resize(kv::kRowNumbers + kv::kWeekSettingNumbers, 0);
}

// A language's data from a locale's names, its rows computed on the module.
LanguageData language_data(LocaleNames names, const std::string& locale, int language,
                           const std::string& title, const CodePage& code_page, Session& session) {
  check_locale_names(names, locale);
  for (int round = 0;; ++round) {
    LanguageData l;
    l.language = language;
    l.title = title;
    set_locale_names(names, code_page, locale, &l);
    try {
      check_language_names(l);
    } catch (const MessagesWriterError& e) {
      throw FileError("locale " + locale + ", " + e.what());
    }
    placeholder_rows(&l);
    // The data loaded as the module's language 0, as check loads them.
    LanguageData as_loaded = l;
    as_loaded.language = 0;
    const std::string text = write_messages_file({as_loaded}, code_page, locale);
    kvhost::MessageTable table;
    std::string error;
    if (!kvhost::parse_messages(text, "(init)", &table, &error)) throw FileError(error);
    session.load(std::move(table));
    SuggestedRows rows = suggest_rows(session.area(), session.host().context()->char_mapping);
    // Every abbreviation a fixed width cuts loses one letter, then the
    // names are measured again.
    bool shortened = false, done[12] = {};
    for (const WidthProblem& p : rows.problems) {
      const std::string where = std::string(kvhost::format_name(p.format)) +
                                (p.width > 0 ? " at width " + std::to_string(p.width) : "");
      if (p.month == 0) throw FileError("locale " + locale + ": " + where + ": " + p.what);
      if (done[p.month - 1]) continue;
      std::u32string& abbreviation = names.month_abbrevs[p.month - 1];
      const std::u32string shorter = shorten_abbreviation(abbreviation);
      if (shorter == abbreviation || round >= kMostRounds) {
        throw FileError("locale " + locale + ": month abbreviation " + std::to_string(p.month) +
                        " \"" + to_utf8(end_abbreviation(abbreviation)) + "\" does not fit " +
                        where + " (" + p.what + "), and the module fixes that format's smallest "
                        "width");
      }
      abbreviation = shorter;
      done[p.month - 1] = shortened = true;
    }
    if (shortened) continue;
    for (int r = 0; r < kv::kParameterRows; ++r) l.rows[r] = rows.rows[r];
    return l;
  }
}

}  // namespace

int run_init(int argc, char** argv) {
  Args args(argc, argv, 2);
  std::string locale, encoding, output, dir = kDefaultLocalesDir, module;
  while (!args.done()) {
    if (args.flag("--help") || args.flag("-h")) {
      write_all(stdout, kHelp);
      finish_output(stdout);
      return 0;
    }
    if (args.value("--locale", &locale) || args.value("--encoding", &encoding) ||
        args.value("--output", &output) || args.value("--locales", &dir) ||
        args.value("--module", &module)) {
      continue;
    }
    args.reject();
  }
  if (locale.empty()) throw UsageError("no --locale given");
  if (dir.empty()) throw UsageError("--locales needs a folder");

  const LocaleNames own = read_locale_names(locale, dir);
  const LocaleNames english = read_locale_names(kEnglishLocale, dir);
  std::vector<std::u32string> texts;
  for (const LocaleNames* n : {&own, &english}) {
    for (int i = 0; i < 12; ++i) {
      texts.push_back(n->months[i]);
      texts.push_back(n->month_abbrevs[i]);
    }
    for (int i = 0; i < 7; ++i) {
      texts.push_back(n->weekdays[i]);
      texts.push_back(n->weekday_abbrevs[i]);
    }
  }
  const CodePage& code_page = encoding.empty()
                                  ? default_code_page(locale, supported_file(dir), texts)
                                  : CodePage::get(encoding);

  HostOptions options;
  options.highest_language = 0;  // each language is loaded as language 0
  options.module = module;
  Session session(options);
  session.host().set_char_mapping(host_mapping_table(code_page));
  std::vector<LanguageData> languages;
  languages.push_back(language_data(own, locale, kv::kOwnLanguage, locale, code_page, session));
  languages.push_back(language_data(english, kEnglishLocale, kv::kFallbackLanguage,
                                    std::string("English, ") + kEnglishLocale, code_page, session));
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
  return 0;
}

}  // namespace kvcli
