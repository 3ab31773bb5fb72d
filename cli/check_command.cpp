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
// Cut texts: what a width gives is asked of the module's own code (the
// layout library kvmodel: the routines' compose steps, layout choices and
// date-and-time sizing), run on every month and weekday of a date with a
// two-digit day from 2010 on, which reaches the longest text of every
// layout. A width cuts when the composed text is longer than the field, or
// than the local text a word date keeps. The date and time is checked at its
// default decimals, with its time part: a date area that cuts the date part,
// a width that writes less of the time than the width below it, and widths
// that drop default decimals.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "contract/formats.h"
#include "catalogue/loader.h"
#include "cli/common/values.h"
#include "cli/common/args.h"
#include "cli/common/codepage.h"
#include "cli/commands.h"
#include "cli/common/output.h"
#include "cli/common/session.h"
#include "cli/authoring/suggest.h"
#include "cli/common/conversion.h"
#include "host/calendar.h"
#include "host/format_names.h"
#include "layouts/model.h"

namespace kvcli {

namespace {

const char kHelp[] =
    "usage: kestrvol check FILE [--suggest] [--highest-language N] [--double-byte]\n"
    "\n"
    "Lints the language data of a messages file. Every language of the file up\n"
    "to the highest language (default 13) is loaded through the module and its\n"
    "messages are read once more here. Each finding is one line:\n"
    "  FILE: WHAT                                        (the whole file)\n"
    "  FILE: language L, message N: WHAT\n"
    "  FILE: language L, format NAME[, width W | widths A to B]: WHAT\n"
    "then a last line sums up. A finding that others follow from comes first\n"
    "and counts them (\"..., and N findings that follow from it\"): they are the\n"
    "findings the data no longer give once that cause is repaired, and are not\n"
    "listed. Such causes:\n"
    "  - a file that begins with a UTF-8 byte-order mark, which the host's\n"
    "    reader refuses (the rest is checked; the finding gives the command that\n"
    "    converts the file);\n"
    "  - messages typed in UTF-8 (every message is UTF-8 and some hold\n"
    "    multi-byte sequences): the module takes each byte for a character; the\n"
    "    finding gives the iconv command that converts the file to the code page\n"
    "    of --encoding, and the repair is that conversion;\n"
    "  - a name message (months, abbreviations, weekdays) that begins or ends\n"
    "    with a blank, which makes an empty name and moves the later names;\n"
    "  - a row number over 32767, with the value the module reads (16 bits,\n"
    "    wrapping; the repair reads 32767).\n"
    "Other findings:\n"
    "  - a language other than 13 and 0: the module never loads it (it asks for\n"
    "    language 13 and falls back to language 0);\n"
    "  - month abbreviations with capitals after the first letter, when routine\n"
    "    3 or 4 serves a format: those routines write the bytes after the first\n"
    "    through the host's mapping table (the table the module reads), routines\n"
    "    1 and 6 and the date part of HUNDFDT as stored;\n"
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
    "    text that is cut;\n"
    "  - HUNDFDT: a date area that cuts the date part, a width that writes less\n"
    "    of the time than the width below it, and widths that drop some of the\n"
    "    format's default decimals.\n"
    "\n"
    "What a width gives is computed by the module's own layout code: the text\n"
    "the routine composes there, for every month and weekday with a two-digit\n"
    "day from 2010 on, so that the longest names are reached. A width cuts when\n"
    "that text is longer than the field; the finding names such a date and\n"
    "shows the field the module writes for it. HUNDFDT is checked at its\n"
    "default decimals with its time part; the blank before a time the width\n"
    "has no room for is not text, and a field that ends inside the decimals\n"
    "drops decimals rather than cutting the text.\n"
    "\n"
    "--suggest prints, instead of the findings, the twelve row messages of each\n"
    "complete language computed from its names, to paste into the file: the\n"
    "computation of kestrvol init (see kestrvol init --help), keeping each row's\n"
    "routine and HUNDFDT's decimals. A width the module fixes that the names do\n"
    "not fit, or a language with missing messages, is a comment line \"# ...\"\n"
    "and exit status 1.\n"
    "\n"
    "Exit status: 0 clean, 1 findings, 2 a file that cannot be used (unreadable,\n"
    "not a messages file, or no language data).\n"
    "\n"
    "Options:\n";

using kv::kFirstMessage;
constexpr int kPerLanguage = kv::kMessagesPerLanguage;
constexpr int kNameMessage = kv::kFirstNameMessage;
using kv::kWordMessage;
constexpr int kLocalText = kv::kLocalTextSize;
constexpr int kExpectedNames[5] = {12, 12, 7, 7, 7};

std::string message_label(int i) {
  if (i < 9) return "row " + std::to_string(i) + " (" + kvhost::format_name(i) + ")";
  if (i < 12) return "row " + std::to_string(i) + " (unused)";
  static const char* const kLabels[5] = {"month names", "month abbreviations", "weekday names",
                                         "weekday abbreviations", "small words"};
  return kLabels[i - 12];
}

// The first name entry after the weekday abbreviations: the small words.
constexpr int kFirstSmallWord = kv::kNameWeekdayAbbrev + 7;

std::string entry_label(int k) {
  if (k < kv::kNameWeekday - 12) return "month name " + std::to_string(k - kv::kNameMonth + 1);
  if (k < kv::kNameWeekday) return "month abbreviation " + std::to_string(k - kv::kNameMonthAbbrev);
  if (k < kv::kNameWeekdayAbbrev) return "weekday name " + std::to_string(k - kv::kNameWeekday + 1);
  if (k < kFirstSmallWord) return "weekday abbreviation " + std::to_string(k - kv::kNameWeekdayAbbrev + 1);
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

struct Reread {
  std::vector<NameInfo> names;
  int per_message[5] = {0, 0, 0, 0, 0};
  int unfit_message = -1;  // first name message that the 500 bytes do not hold
  int unfit_after = 0;     // bytes of the name text before it
  int unfit_first_name = 0;
};

Reread reread_names(const std::string* texts[5]) {
  Reread r;
  int used = 0;
  for (int m = 0; m < 5; ++m) {
    const std::string& text = *texts[m];
    const int length = static_cast<int>(text.size());
    const int need = m < 4 ? used + 1 + length + 1 : used + length + 1;
    if (r.unfit_message < 0) {
      if (need <= kv::kNameTextSize) {
        used += m < 4 ? 1 + length : 0;
      } else {
        r.unfit_message = m;
        r.unfit_after = used;
        r.unfit_first_name = static_cast<int>(r.names.size());
      }
    }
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
    if (m < 4) ++r.per_message[m];
  }
  return r;
}

// ---------------------------------------------------------------------------
// Layouts
// ---------------------------------------------------------------------------
// The module's WorkArea for a language and the host's mapping table: what the
// layout library needs besides the date.
struct Model {
  const kv::WorkArea& area_;
  const uint8_t* mapping;
  const kv::WorkArea& area() const { return area_; }
};

// The messages of `language` in `all` numbered as language 0's, as the
// session loads a language. The numbers of those missing are added to
// *missing, separated by ", ", when missing is given.
kvhost::MessageTable as_language_zero(const kvhost::MessageTable& all, int language, std::string* missing) {
  kvhost::MessageTable own;
  for (int i = 0; i < kPerLanguage; ++i) {
    const auto found = all.find(kv::message_number(language, i));
    if (found != all.end()) own[kv::message_number(0, i)] = found->second;
    else if (missing) *missing += (missing->empty() ? "" : ", ") + std::to_string(kv::message_number(language, i));
  }
  return own;
}

// ---------------------------------------------------------------------------
// One language
// ---------------------------------------------------------------------------
class LanguageCheck {
 public:
  LanguageCheck(const std::string& file, int language, const kvhost::MessageTable& all,
                Session& session, const TextConverter& converter, std::vector<std::string>* out)
      : file_(file),
        language_(language),
        base_(kv::message_number(language, 0)),
        all_(all),
        session_(session),
        converter_(converter),
        out_(out) {}

  void run() {
    if (language_ != kv::kOwnLanguage && language_ != kv::kFallbackLanguage) {
      out_->push_back(prefix() + ", messages " + std::to_string(base_) + " to " +
                      std::to_string(base_ + kPerLanguage - 1) +
                      ": never loaded: the module asks for language " +
                      std::to_string(kv::kOwnLanguage) + " and, when the host has none, for " +
                      "language " + std::to_string(kv::kFallbackLanguage) +
                      "; number the messages from " +
                      std::to_string(kv::message_number(kv::kOwnLanguage, 0)) + " or " +
                      std::to_string(kv::message_number(kv::kFallbackLanguage, 0)));
    }
    bool complete = true;
    for (int i = 0; i < kPerLanguage; ++i) {
      if (!text(i)) {
        complete = false;
        at_message(i, "missing (" + message_label(i) + "): the module cannot load language " +
                          std::to_string(language_));
      }
    }
    for (int i = 0; i < 12; ++i) {
      if (text(i)) check_row(i);
    }
    bool names_complete = true;
    for (int i = kNameMessage; i < kPerLanguage; ++i) names_complete = names_complete && text(i);
    if (names_complete) check_names();
    if (!complete) return;

    session_.load(as_language_zero(all_, language_, nullptr));
    const Model model{session_.area(), session_.host().context()->char_mapping};
    check_capitals(model);
    check_routines(model);
    check_settings(model);
    for (int k = 0; k < kv::kFormatCount; ++k) check_descriptor(k);
    for (int k = 0; k < kv::kFormatCount; ++k) check_widths(model, k);
  }

 private:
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

  // Row numbers, read as the loader reads them.
  void check_row(int row) {
    const std::string& t = *text(row);
    const int wanted = kv::row_numbers_read(row);
    size_t pos = 0;
    int read = 0;
    bool stray = false;
    for (int n = 0; n < wanted; ++n) {
      while (pos < t.size() && t[pos] == ' ') ++pos;
      if (pos == t.size()) break;
      if (t[pos] < '0' || t[pos] > '9') {
        stray = true;
        break;
      }
      // A number over 32767 is a root cause of its own (wrapped_numbers).
      while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') ++pos;
      ++read;
      if (pos < t.size() && t[pos] != ' ') {
        stray = read < wanted;
        break;
      }
    }
    if (stray) {
      char what[160];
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
    if (pos < t.size()) {
      at_message(row, "text after the " + std::to_string(wanted) +
                          " numbers the module reads is ignored: " +
                          quoted(converter_, reinterpret_cast<const uint8_t*>(t.data()) + pos,
                                 t.size() - pos));
    }
  }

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
    if (!texts[4]->empty() && (*texts[4])[0] != '!') {
      const std::string& w = *texts[4];
      const size_t bang = w.find('!');
      const std::string glued = w.substr(0, bang);
      at_message(kWordMessage, "does not begin with \"!\": " +
                                   quoted(converter_, reinterpret_cast<const uint8_t*>(glued.data()),
                                          glued.size()) +
                                   " is glued to the last weekday abbreviation");
    }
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
    for (int k = 0; k < total && k < kv::kNameCount; ++k) {
      const NameInfo& n = r.names[static_cast<size_t>(k)];
      if (n.text.size() > 255) {
        at_message(kNameMessage + n.message,
                   "name " + std::to_string(k) + " (" + entry_label(k) + ") is " +
                       std::to_string(n.text.size()) +
                       " bytes long, over 255: its length byte cannot hold it and the names "
                       "after it are misread");
      }
      if (!n.text.empty() || (k >= kFirstSmallWord && k != kv::kNameSeparator)) continue;
      std::string why = "the routines that write it write nothing in its place";
      if (k >= 12 && k < 24)
        why = "routines 1, 3, 4 and 6 and the date part of HUNDFDT write nothing in its place";
      if (k == kv::kNameSeparator) why = "routine 0 writes a blank as its date separator";
      at_message(kNameMessage + n.message,
                 "name " + std::to_string(k) + " (" + entry_label(k) + ") is empty: " + why);
    }
  }

  // Routines 3 and 4 write the bytes of a month abbreviation after the
  // first through the host's mapping table, routines 1 and 6 (and the date
  // part of HUNDFDT) as they stand: a byte the table changes is written two
  // ways.
  void check_capitals(const Model& model) {
    if (!uses_routine(model.area(), kv::kRoutineWordDate) && !uses_routine(model.area(), kv::kRoutineWeekdayWordDate)) return;
    int first = 0, count = 0;
    std::string stored, mapped;
    for (int m = 1; m <= 12; ++m) {
      const kv::Name name = kv::name_at(&model.area(), kv::kNameMonthAbbrev + m);
      bool changed = false;
      std::string as_mapped(reinterpret_cast<const char*>(name.text), static_cast<size_t>(name.length));
      for (int j = 1; j < name.length; ++j) {
        const uint8_t b = name.text[j];
        as_mapped[static_cast<size_t>(j)] = static_cast<char>(model.mapping[b]);
        changed = changed || model.mapping[b] != b;
      }
      if (!changed) continue;
      if (count++ == 0) {
        first = m;
        stored = quoted(converter_, name.text, static_cast<size_t>(name.length));
        mapped = quoted(converter_, reinterpret_cast<const uint8_t*>(as_mapped.data()),
                        as_mapped.size());
      }
    }
    if (count == 0) return;
    at_message(kNameMessage + 1,
               "month abbreviation " + std::to_string(first) + " " + stored +
                   (count > 1 ? " (and " + std::to_string(count - 1) + " more)" : "") +
                   " holds capitals after its first letter: routines 3 and 4 write it " + mapped +
                   " through the host's mapping table, routines 1 and 6 and the date part of "
                   "HUNDFDT as it stands; write the letters after the first as routines 3 and 4 "
                   "do");
  }

  void check_routines(const Model& model) {
    for (int k = 0; k < kv::kFormatCount; ++k) {
      const int r = model.area().parameters[k][0];
      if (r < 0 || r >= kv::kRoutineCount) {
        at_message(k, "row " + std::to_string(k) + " names routine " + std::to_string(r) +
                          ", not one of 0 to 9: format " + kvhost::format_name(k) +
                          " writes stars with status " + hex_status(kv::kStatusNotServed));
      }
    }
    if (model.area().parameters[1][0] == kv::kRoutineDateTime) {
      at_message(1, "row 1 names routine 7 (date and time), which would write its own date "
                    "part: the date part of HUNDFDT uses routine 1 instead");
    }
  }

  // Settings that do not ascend leave a layout that no width reaches.
  void check_ascending(int row, const std::vector<int>& v, int first, const char* const* names,
                       const char* which, const std::function<int(int)>& choose) {
    bool ascending = true;
    for (size_t i = 1; i < v.size(); ++i) ascending = ascending && v[i - 1] < v[i];
    if (ascending) return;
    std::vector<bool> reached(first + v.size(), false);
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
    if (uses_routine(model.area(), kv::kRoutineWordDate)) {
      check_ascending(3, {word.abbrev_width, word.month_width, word.short_width, word.long_width},
                      static_cast<int>(kv::WordDateLayout::kAbbreviation), kWordLayoutNames,
                      "word-date",
                      [&](int w) { return static_cast<int>(kv::choose_word_date(word, w)); });
    }
    if (uses_routine(model.area(), kv::kRoutineWeekdayWordDate)) {
      check_ascending(4,
                      {week.abbrev_width, week.weekday_width, week.short_width, week.medium_width,
                       week.wide_width, week.long_width},
                      static_cast<int>(kv::WeekDateLayout::kWeekdayAbbrev), kWeekLayoutNames,
                      "weekday-date",
                      [&](int w) { return static_cast<int>(kv::choose_weekday_word_date(week, w)); });
    }
  }

  void check_descriptor(int k) {
    const kv::FormatDescriptor& d = session_.descriptor(k);
    const std::string widths =
        "widths " + std::to_string(d.min_width) + " to " + std::to_string(d.max_width);
    if (d.min_width < 1)
      at_message(k, std::string("format ") + kvhost::format_name(k) + ": smallest width " +
                        std::to_string(d.min_width) + " is below 1");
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

  Fit fit(const Model& model, int format, int r, int w, const Sample& s) {
    const int decimals = std::max<int>(0, session_.descriptor(format).default_decimals);
    return layout_fit(model.area(), model.mapping, r, w, decimals, s);
  }

  // The field the module writes for the sample's date at width w.
  // The date and time routine gets the second count of 08:30:05 that day.
  std::string field(int format, int r, int w, int64_t day) {
    std::vector<uint8_t> bytes(static_cast<size_t>(w));
    const kv::FormatDescriptor& d = session_.descriptor(format);
    const double value = r == kv::kRoutineDateTime ? static_cast<double>(day) * 86400.0 + 30605.0
                                                   : static_cast<double>(day);
    session_.format(format, w, std::max<int>(0, d.default_decimals), value, bytes.data());
    return quoted(converter_, bytes.data(), bytes.size());
  }

  void check_widths(const Model& model, int k) {
    const int r = model.area().parameters[k][0];
    if (r < 0 || r >= kv::kRoutineCount) return;
    const kv::FormatDescriptor& d = session_.descriptor(k);
    const int low = std::max<int>(1, d.min_width);
    int blank_from = -1;
    // The longest composition of each word-date layout, and where.
    std::vector<int> longest(8, 0);
    std::vector<std::pair<int, Sample>> longest_at(8);
    // The date and time: the time parts of each sample at the width below.
    std::vector<int> parts_below(12 * 7, -1);
    const int default_decimals = std::max<int>(0, d.default_decimals);
    // Widths that drop default decimals, as ranges with the same count kept.
    int drop_from = -1, drop_kept = -1;
    auto close_drop = [&](int end) {
      if (drop_from < 0) return;
      const std::string where = drop_from == end ? "width " + std::to_string(end)
                                                 : "widths " + std::to_string(drop_from) +
                                                       " to " + std::to_string(end);
      at_format(k, "",
                where + " write" + (drop_from == end ? "s " : " ") + std::to_string(drop_kept) +
                    " of the " + std::to_string(default_decimals) +
                    " default decimals with the seconds; the others are dropped");
      drop_from = -1;
    };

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
      int fewer_parts = -1, fewer_parts_below = -1;  // the date and time's time parts
      Sample fewer_sample{1, 0};
      int kept_decimals = default_decimals;
      for (int m = 1; m <= 12; ++m) {
        for (int wd = 0; wd < 7; ++wd) {
          const Sample s{m, wd};
          const Fit f = fit(model, k, r, w, s);
          any_text = any_text || f.length > 0;
          if (r == kv::kRoutineDateTime) {
            const int parts = kv::time_parts(f.plan);
            int& below = parts_below[static_cast<size_t>((m - 1) * 7 + wd)];
            if (below > parts && fewer_parts < 0) {
              fewer_parts = parts;
              fewer_parts_below = below;
              fewer_sample = s;
            }
            below = parts;
            if (parts == 3) kept_decimals = std::min(kept_decimals, f.kept_decimals);
          }
          const bool worse = f.cut && (!worst.cut || f.length > worst.length ||
                                       f.date_need > worst.date_need);
          if (worse) {
            worst = f;
            worst_sample = s;
          }
          const int layout =
              r == kv::kRoutineWordDate ? static_cast<int>(kv::choose_word_date(model.area().word_settings, w))
              : r == kv::kRoutineWeekdayWordDate
                  ? static_cast<int>(kv::choose_weekday_word_date(model.area().week_settings, w))
                                      : -1;
          if (layout >= 0 && f.length > longest[static_cast<size_t>(layout)]) {
            longest[static_cast<size_t>(layout)] = f.length;
            longest_at[static_cast<size_t>(layout)] = {w, s};
          }
        }
      }
      if (r == kv::kRoutineDateTime) {
        if (fewer_parts >= 0) {
          static const char* const kParts[4] = {"no time", "the hours",
                                                "the hours and minutes",
                                                "the hours, minutes and seconds"};
          const int64_t day = sample_day(fewer_sample);
          at_format(k, ", width " + std::to_string(w),
                    std::string("writes less of the time than the width below it: ") +
                        kParts[fewer_parts] + " against " + kParts[fewer_parts_below] +
                        " at width " + std::to_string(w - 1) + " (" + iso_date(day) +
                        "); the field shows " + field(k, r, w, day));
        }
        if (kept_decimals < default_decimals) {
          if (drop_from >= 0 && kept_decimals != drop_kept) close_drop(w - 1);
          if (drop_from < 0) {
            drop_from = w;
            drop_kept = kept_decimals;
          }
        } else {
          close_drop(w - 1);
        }
      }
      if (!any_text) {
        if (blank_from < 0) blank_from = w;
        continue;
      }
      close_blank(w - 1);
      if (!worst.cut) continue;
      const int64_t day = sample_day(worst_sample);
      std::string what;
      if (worst.date_need > 0) {
        what = "date part cut: " + iso_date(day) + " needs " + std::to_string(worst.date_need) +
               " bytes, the date area holds " + std::to_string(worst.date_area);
      } else {
        what = "text cut: " + iso_date(day) + " needs " + std::to_string(worst.length) +
               " bytes";
        if (worst.length > kLocalText && worst.length <= w) what += " (over 80)";
      }
      at_format(k, ", width " + std::to_string(w),
                what + "; the field shows " + field(k, r, w, day));
    }
    close_blank(d.max_width);
    close_drop(d.max_width);

    for (size_t layout = 0; layout < longest.size(); ++layout) {
      if (longest[layout] <= kLocalText) continue;
      const char* name = r == kv::kRoutineWordDate ? kWordLayoutNames[layout] : kWeekLayoutNames[layout];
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

// ---------------------------------------------------------------------------
// Root causes: a finding that others follow from. Each comes with the repair
// that removes it; the findings that the repaired data no longer give are
// folded into it ("and N findings that follow from it").
// ---------------------------------------------------------------------------
struct RootCause {
  int language;  // -1: the whole file
  std::string text;
  std::function<kvhost::MessageTable(const kvhost::MessageTable&)> repair;  // empty: none
  int follows = 0;
};

std::string hex_bytes(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%s%02x", out.empty() ? "" : " ", c);
    out += b;
  }
  return out;
}

// The length of a UTF-8 multi-byte sequence at text[i], 0 when none is
// there (ASCII, or bytes that are not UTF-8).
size_t utf8_sequence(const std::string& text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  const size_t n = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  try {
    decode_utf8(text.substr(i, n), "");
  } catch (const CodePageError&) {
    return 0;
  }
  return n;
}

// Language data typed in UTF-8: every message of the languages is UTF-8 and
// some hold multi-byte sequences. The module takes each byte for a
// character.
void utf8_cause(const std::string& file, const kvhost::MessageTable& all, const TextOptions& text,
                bool byte_order_mark, std::vector<RootCause>* out) {
  int first = -1, holding = 0;
  std::string sample;
  for (const auto& message : all) {
    if (message.first < kFirstMessage) continue;
    const std::string& t = message.second;
    try {
      decode_utf8(t, "");
    } catch (const CodePageError&) {
      return;  // not UTF-8: a single-byte code page
    }
    bool holds = false;
    for (size_t i = 0; i < t.size(); ++i) {
      const size_t n = utf8_sequence(t, i);
      if (n == 0) continue;
      if (!holds && first < 0) {
        first = message.first;
        sample = t.substr(i, n);
      }
      holds = true;
      i += n - 1;
    }
    holding += holds ? 1 : 0;
  }
  if (first < 0) return;
  const CodePage* code_page = CodePage::find(text.encoding);
  const std::string target = code_page ? code_page->name() : text.encoding;
  RootCause cause;
  cause.language = -1;
  cause.text = file + ": the messages are UTF-8 text (message " + std::to_string(first) +
               " holds \"" + sample + "\" as the bytes " + hex_bytes(sample) + ", " +
               std::to_string(holding) + (holding == 1 ? " message holds" : " messages hold") +
               " such sequences): the module takes each byte for a character and routines 3 and "
               "4 map the bytes after the first; convert the file: " +
               (byte_order_mark ? "tail -c +4 " + file + " | iconv -f UTF-8 -t " + target
                                : "iconv -f UTF-8 -t " + target + " " + file) +
               " > NEW (or have the tool convert it as it reads: --input-encoding UTF-8)";
  if (code_page != nullptr) {
    // Every character must be in the code page for the repair to stand.
    kvhost::MessageTable converted;
    try {
      for (const auto& message : all) {
        converted[message.first] =
            message.first < kFirstMessage
                ? message.second
                : utf8_to_code_page(message.second, *code_page,
                                    file + ": message " + std::to_string(message.first));
      }
      cause.repair = [converted](const kvhost::MessageTable&) { return converted; };
    } catch (const CodePageError& e) {
      cause.text += " (but " + std::string(e.what()) + ": give the code page with --encoding)";
    }
  }
  out->push_back(cause);
}

// A name message that begins or ends with a blank: the blank separates an
// empty name, and every later name moves one entry on.
void blank_edge_causes(const std::string& file, int language, const kvhost::MessageTable& all,
                       std::vector<RootCause>* out) {
  for (int m = 0; m < kv::kNameMessages; ++m) {
    const int number = kv::message_number(language, kNameMessage + m);
    const auto found = all.find(number);
    if (found == all.end() || found->second.empty()) continue;
    const std::string& t = found->second;
    const bool begins = t.front() == ' ', ends = t.back() == ' ';
    if (!begins && !ends) continue;
    const size_t first = t.find_first_not_of(' ');
    if (first == std::string::npos) continue;  // blanks only: the name counts say it
    const size_t last = t.find_last_not_of(' ');
    const std::string first_name = t.substr(first, t.find(' ', first) - first);
    const size_t last_start = t.rfind(' ', last);
    const std::string last_name =
        t.substr(last_start == std::string::npos ? 0 : last_start + 1,
                 last - (last_start == std::string::npos ? 0 : last_start + 1) + 1);
    std::string where = begins && ends ? "begins and ends with a blank"
                        : begins       ? "begins with a blank (before \"" + first_name + "\")"
                                       : "ends with a blank (after \"" + last_name + "\")";
    RootCause cause;
    cause.language = language;
    cause.text = file + ": language " + std::to_string(language) + ", message " +
                 std::to_string(number) + ": the line " + where +
                 ", which makes an empty name that moves every later name one entry on";
    cause.repair = [number, first, last](const kvhost::MessageTable& table) {
      kvhost::MessageTable repaired = table;
      repaired[number] = table.at(number).substr(first, last - first + 1);
      return repaired;
    };
    out->push_back(cause);
  }
}

// Row numbers over 32767: the loader reads them in 16 bits, wrapping. The
// repair reads them as the largest number the module holds.
void wrapped_number_causes(const std::string& file, int language, const kvhost::MessageTable& all,
                           std::vector<RootCause>* out) {
  for (int row = 0; row < kv::kParameterRows; ++row) {
    const int number = kv::message_number(language, row);
    const auto found = all.find(number);
    if (found == all.end()) continue;
    const std::string& t = found->second;
    size_t pos = 0;
    for (int n = 0; n < kv::row_numbers_read(row); ++n) {
      while (pos < t.size() && t[pos] == ' ') ++pos;
      const size_t start = pos;
      uint16_t value = 0;  // the loader's arithmetic
      bool over = false;
      int64_t exact = 0;
      while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
        value = static_cast<uint16_t>(value * 10 + (t[pos] - '0'));
        exact = exact * 10 + (t[pos] - '0');
        over = over || exact > 32767;
        if (exact > 32767) exact = 32768;
        ++pos;
      }
      if (start == pos) break;  // a stray byte or the end: the row findings say it
      if (over) {
        RootCause cause;
        cause.language = language;
        cause.text = file + ": language " + std::to_string(language) + ", message " +
                     std::to_string(number) + ": number " + std::to_string(n) + " is " +
                     t.substr(start, pos - start) + ", over 32767: the module reads it as " +
                     std::to_string(static_cast<int16_t>(value)) + " (in 16 bits, wrapping)";
        cause.repair = [number, start, pos](const kvhost::MessageTable& table) {
          kvhost::MessageTable repaired = table;
          repaired[number] = table.at(number).substr(0, start) + "32767" + table.at(number).substr(pos);
          return repaired;
        };
        out->push_back(cause);
      }
      if (pos < t.size() && t[pos] != ' ') break;
    }
  }
}

const char kByteOrderMark[] = "\xef\xbb\xbf";
// Causes whose repair is checked; the findings of later ones are not folded.
constexpr int kMostRepairs = 16;

// The file as the host reads it; a file that begins with a UTF-8 byte-order
// mark, which the host's reader refuses, is read without it and the mark
// is a finding.
kvhost::MessageTable read_checked_file(const std::string& file, const TextOptions& text,
                                       std::vector<RootCause>* causes, bool* byte_order_mark) {
  kvhost::MessageTable table;
  std::string error;
  *byte_order_mark = false;
  std::string bytes;
  if (!kvhost::read_messages_file(file, &bytes, &error)) throw FileError(error);
  if (kvhost::parse_messages(bytes, file, &table, &error)) return table;
  if (bytes.compare(0, 3, kByteOrderMark) != 0) throw FileError(error);
  std::string rest_error;
  if (!kvhost::parse_messages(bytes.substr(3), file, &table, &rest_error)) throw FileError(error);
  *byte_order_mark = true;
  const CodePage* code_page = CodePage::find(text.encoding);
  RootCause cause;
  cause.language = -1;
  cause.text = file + ": begins with a UTF-8 byte-order mark (ef bb bf), which the host's reader "
               "takes for text of the first line and refuses the file (" + error +
               "); convert it without the mark: tail -c +4 " + file + " | iconv -f UTF-8 -t " +
               (code_page ? code_page->name() : text.encoding) +
               " > NEW (or have the tool convert it as it reads: --input-encoding UTF-8)";
  causes->push_back(cause);
  return table;
}

struct CheckRun {
  const std::string& file;
  const HostOptions& host_options;
  const TextConverter& converter;
  Session& session;

  // The findings of each language, as the data stand.
  std::map<int, std::vector<std::string>> lint(const kvhost::MessageTable& all,
                                               const std::set<int>& languages) {
    std::map<int, std::vector<std::string>> findings;
    for (int language : languages) {
      LanguageCheck(file, language, all, session, converter, &findings[language]).run();
    }
    return findings;
  }
};

// The rows --suggest prints for each language.
int print_suggestions(const std::string& file, const kvhost::MessageTable& all,
                      const std::set<int>& languages, Session& session) {
  std::string out;
  bool problems = false;
  for (int language : languages) {
    out += "# " + file + ", language " + std::to_string(language) +
           ": rows computed from its names\n";
    std::string missing;
    kvhost::MessageTable own = as_language_zero(all, language, &missing);
    if (!missing.empty()) {
      out += "# none: messages " + missing + " are missing (kestrvol check " + file +
             " tells more)\n";
      problems = true;
      continue;
    }
    session.load(std::move(own));
    const SuggestedRows rows = suggest_rows(session.area(), session.host().context()->char_mapping);
    for (const WidthProblem& p : rows.problems) {
      out += std::string("# ") + kvhost::format_name(p.format) + (p.width > 0 ? ", width " + std::to_string(p.width) : "") +
             ": " + p.what + (p.month > 0 ? " (month abbreviation " + std::to_string(p.month) + ")" : "") +
             "\n";
      problems = true;
    }
    for (int r = 0; r < kv::kParameterRows; ++r) {
      out += std::to_string(kv::message_number(language, r)) + ":";
      for (size_t i = 0; i < rows.rows[r].size(); ++i)
        out += (i ? " " : "") + std::to_string(rows.rows[r][i]);
      out += "\n";
    }
  }
  write_all(stdout, out);
  finish_output(stdout);
  return problems ? 1 : 0;
}

}  // namespace

int run_check(int argc, char** argv) {
  Args args(argc, argv, 2);
  HostOptions host_options;
  TextOptions text_options;
  std::string file;
  bool suggest = false;
  while (!args.done()) {
    if (args.flag("--help") || args.flag("-h")) {
      write_all(stdout, std::string(kHelp) +
                            "  --suggest                print the row messages computed from each\n"
                            "                           language's names instead of the findings\n"
                            "  --highest-language N     check the languages 0 to N of the file "
                            "(default 13)\n"
                            "  --double-byte            load them as double-byte text (widths "
                            "doubled)\n"
                            "  --module PATH            the module file (default: KESTRVOL_MODULE, "
                            "else\n"
                            "                           kestrvol.so / kestrvol.dll next to bin/)\n" +
                            kInputEncodingHelp + kTextOptionsHelp);
      finish_output(stdout);
      return 0;
    }
    if (args.flag("--suggest")) {
      suggest = true;
      continue;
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
  if (suggest && host_options.double_byte)
    throw UsageError("--suggest computes the rows of single-byte text: drop --double-byte");

  std::vector<RootCause> causes;
  bool byte_order_mark = false;
  host_options.encoding = text_options.encoding;
  // Read as UTF-8 and converted, the file has no mark or multi-byte text
  // left to report; read as it stands, a mark is a finding of its own.
  const kvhost::MessageTable all =
      host_options.input_encoding.empty()
          ? read_checked_file(file, text_options, &causes, &byte_order_mark)
          : read_messages(file, host_options);
  // A host whose highest language is below 0 still has the module load
  // language 0, its fallback: that one is checked then.
  const int highest = std::max(host_options.highest_language, int{kv::kFallbackLanguage});
  std::set<int> languages;
  for (const auto& message : all) {
    if (message.first < kFirstMessage) continue;
    const int language = kv::message_language(message.first);
    if (language <= highest) languages.insert(language);
  }
  if (languages.empty()) {
    throw FileError(file + ": no language data (no message numbered " +
                    std::to_string(kv::message_number(0, 0)) + " + " +
                    std::to_string(kv::kMessagesPerLanguage) + " L to " +
                    std::to_string(kv::message_number(0, kv::kMessagesPerLanguage - 1)) + " + " +
                    std::to_string(kv::kMessagesPerLanguage) + " L for a language L from 0 to " +
                    std::to_string(highest) + ")");
  }

  const TextConverter converter(text_options);
  // Each language is handed to the module as language 0.
  HostOptions as_language_0 = host_options;
  as_language_0.highest_language = 0;
  Session session(as_language_0);
  if (suggest) return print_suggestions(file, all, languages, session);

  CheckRun check{file, host_options, converter, session};
  utf8_cause(file, all, text_options, byte_order_mark, &causes);
  for (int language : languages) {
    blank_edge_causes(file, language, all, &causes);
    wrapped_number_causes(file, language, all, &causes);
  }
  std::map<int, std::vector<std::string>> findings = check.lint(all, languages);
  // Each finding the repair of a cause removes follows from that cause (the
  // first such cause, in order).
  std::map<int, std::vector<bool>> claimed;
  for (const auto& language : findings) claimed[language.first].assign(language.second.size(), false);
  int repairs = 0;
  for (RootCause& cause : causes) {
    // Each repair checks the data again: a bounded number of them.
    if (!cause.repair || ++repairs > kMostRepairs) continue;
    std::set<int> which = languages;
    if (cause.language >= 0) which = {cause.language};
    const std::map<int, std::vector<std::string>> after = check.lint(cause.repair(all), which);
    for (int language : which) {
      const std::vector<std::string>& before = findings[language];
      const std::vector<std::string>& left = after.at(language);
      for (size_t i = 0; i < before.size(); ++i) {
        if (claimed[language][i]) continue;
        if (std::find(left.begin(), left.end(), before[i]) != left.end()) continue;
        claimed[language][i] = true;
        ++cause.follows;
      }
    }
  }
  std::vector<std::string> lines;
  auto add_cause = [&](const RootCause& cause) {
    lines.push_back(cause.text + (cause.follows == 0 ? ""
                                  : cause.follows == 1
                                      ? ", and 1 finding that follows from it"
                                      : ", and " + std::to_string(cause.follows) +
                                            " findings that follow from it"));
  };
  for (const RootCause& cause : causes) {
    if (cause.language < 0) add_cause(cause);
  }
  std::string names;
  for (int language : languages) {
    for (const RootCause& cause : causes) {
      if (cause.language == language) add_cause(cause);
    }
    const std::vector<std::string>& own = findings[language];
    for (size_t i = 0; i < own.size(); ++i) {
      if (!claimed[language][i]) lines.push_back(own[i]);
    }
    names += (names.empty() ? "" : ", ") + std::to_string(language);
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  out += file + ": " + (languages.size() == 1 ? "language " : "languages ") + names + ": " +
         (lines.empty() ? "clean"
                        : std::to_string(lines.size()) + (lines.size() == 1 ? " finding" : " findings")) +
         "\n";
  write_all(stdout, out);
  finish_output(stdout);
  return lines.empty() ? 0 : 1;
}

}  // namespace kvcli
