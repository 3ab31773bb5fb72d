/*
 * Composes the text of a language messages file and fills a language's names from a locale.
 * set_locale_names encodes the locale's names into the code page, taking the small words from
 * default_small_words, while the parameter rows must be set by the caller. write_messages_file
 * then runs check_language on each language before it composes any text, because the helpers that
 * build the lines index rows and join names without checking them again. Failures leave by
 * exception, so a caller gets the whole text or none.
 */
#include "cli/authoring/messages_writer.h"

#include "cli/common/data_code_page.h"

#include "contract/formats.h"
#include "catalogue/loader.h"
#include "contract/work_area.h"

namespace kvcli {

namespace {

// Indexed by small word 0..6, not by entry number; the text goes only into the comment lines above
// the word message.
const char* const kWordUses[7] = {
    "unused", "after the year, short dates", "after the month abbreviation, weekday and word date",
    "unused", "after the year, long dates",  "unused", "date separator (its first byte)",
};

constexpr int kLongestName = 255;

// The length is passed explicitly, so the table's bytes need no terminator. The format must be a
// valid index: row_comment returns early for rows at or above kFormatCount before calling this.
std::string format_name(int format) {
  return std::string(kv::kFormatNames[format].bytes, static_cast<size_t>(kv::format_name_length(format)));
}

// Puts the separator between names only, never before the first or after the last, so an empty
// name still keeps its place between two separators.
std::string join(const std::string* names, int count, const std::string& separator) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? separator : "") + names[i];
  return out;
}

// A name as an error message shows it: on one line.
std::string shown(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\0') out += "\\0";
    else out += c;
  }
  return out;
}

// The length n is needed because the sets passed in end with a zero byte, which a plain C string
// would drop from the search.
bool has_byte(const std::string& s, const char* bytes, size_t n) {
  return s.find_first_of(std::string(bytes, n)) != std::string::npos;
}

}  // namespace

// Checks in two passes: first each name by itself, then the total room the names take. The single
// checks come first so that an error names the exact entry where it can.
void check_language_names(const LanguageData& l) {
  const std::string who = "language " + std::to_string(l.language) + ": ";
  const auto check_name = [&](const std::string& name, const std::string& what) {
    if (name.empty()) throw MessagesWriterError(who + what + " is empty");
    // A blank separates names in the file, so a blank inside one would split it in two and shift
    // every name after it.
    if (has_byte(name, " \n\r\0", 4))
      throw MessagesWriterError(who + what + " \"" + shown(name) + "\" holds a blank, a line end or a zero byte");
    if (name.size() > kLongestName) throw MessagesWriterError(who + what + " is longer than 255 bytes");
  };
  for (int i = 0; i < 12; ++i) {
    check_name(l.months[i], "month name " + std::to_string(i + 1));
    check_name(l.month_abbrevs[i], "month abbreviation " + std::to_string(i + 1));
  }
  for (int i = 0; i < 7; ++i) {
    check_name(l.weekdays[i], "weekday name " + std::to_string(i + 1));
    check_name(l.weekday_abbrevs[i], "weekday abbreviation " + std::to_string(i + 1));
  }
  // Each group counts one leading byte, its names and one byte between neighbours: twelve names of
  // 3 bytes take 1 + 36 + 11 = 48.
  size_t used = 0;  // the name text as the loader fills it
  for (const std::string* group : {l.months, l.month_abbrevs}) {
    used += 1;
    for (int i = 0; i < 12; ++i) used += group[i].size() + (i ? 1 : 0);
  }
  for (const std::string* group : {l.weekdays, l.weekday_abbrevs}) {
    used += 1;
    for (int i = 0; i < 7; ++i) used += group[i].size() + (i ? 1 : 0);
  }
  for (int i = 0; i < 7; ++i) {
    // With 45 names, the small words are reported as entries 38 (i = 0) to 44 (i = 6).
    const std::string what = "small word " + std::to_string(kv::kNameCount - 7 + i);
    // "!" separates the small words, so it is refused here, while blanks are allowed. An empty
    // word is valid too and has no check.
    if (has_byte(l.words[i], "!\n\r\0", 4))
      throw MessagesWriterError(who + what + " holds \"!\", a line end or a zero byte");
    if (l.words[i].size() > kLongestName) throw MessagesWriterError(who + what + " is longer than 255 bytes");
    // The extra byte stands for the "!" that precedes each word in the message, the first one
    // included.
    used += 1 + l.words[i].size();
  }
  // One more byte is counted after the last word. With a name text of 500 bytes, used = 499 passes
  // and used = 500 is refused.
  if (used + 1 > static_cast<size_t>(kv::kNameTextSize))
    throw MessagesWriterError(who + "the names take " + std::to_string(used + 1) + " bytes of the name text, " +
                              "the module holds " + std::to_string(kv::kNameTextSize));
}

namespace {

void check_language(const LanguageData& l) {
  check_language_names(l);
  const std::string who = "language " + std::to_string(l.language) + ": ";
  // Group -1 stands for the notes about the language, 0..3 for those of the name messages. A line
  // end in a note would put the rest of it on a line without "#", where it would no longer be a
  // comment.
  for (int g = -1; g < 4; ++g) {
    for (const std::string& note : g < 0 ? l.notes : l.name_notes[g]) {
      if (has_byte(note, "\n\r\0", 3)) throw MessagesWriterError(who + "a comment holds a line end or a zero byte");
    }
  }
  for (int r = 0; r < kv::kParameterRows; ++r) {
    const size_t n = l.rows[r].size();
    // The longer forms are optional: the word-date and weekday-date rows may also hold the plain 8
    // numbers. At least 8 are thus certain, which row_comment relies on when it reads indexes 0 to
    // 6.
    const bool ok = n == 8 || (r == kv::kHundfwdx && n == 13) || (r == kv::kHundfwkx && n == 15);
    if (!ok) throw MessagesWriterError(who + "row " + std::to_string(r) + " holds " + std::to_string(n) + " numbers");
    for (int v : l.rows[r]) {
      if (v < 0 || v > 32767)
        throw MessagesWriterError(who + "row " + std::to_string(r) + ": " + std::to_string(v) +
                                  " is not a number from 0 to 32767");
    }
  }
}

std::string row_text(const std::vector<int>& row) {
  std::string out;
  for (size_t i = 0; i < row.size(); ++i) out += (i ? " " : "") + std::to_string(row[i]);
  return out;
}

// Describes a row in words, ending in a line end so that the message can follow directly. Call it
// only for rows that passed check_language, since it indexes the row without looking at its size.
std::string row_comment(int r, const std::vector<int>& row) {
  if (r >= kv::kFormatCount) return "# row " + std::to_string(r) + ": belongs to no format\n";
  const int routine = row[0];
  std::string out = "# row " + std::to_string(r) + ", " + format_name(r) + ": routine " + std::to_string(routine);
  // A routine number outside the name table is still written, only without a name.
  if (routine >= 0 && routine < kv::kRoutineCount) out += std::string(" (") + kv::kRoutineNames[routine] + ")";
  // Smallest and largest values are not neighbours in a row: widths are at 1 and 3, decimals at 2
  // and 4, and the defaults at 5 and 6.
  out += ", widths " + std::to_string(row[1]) + ".." + std::to_string(row[3]) + ", default " + std::to_string(row[5]);
  if (r == kv::kHundfdt)
    out += ",\n#   decimals " + std::to_string(row[2]) + ".." + std::to_string(row[4]) + ", default " +
           std::to_string(row[6]);
  // The size test keeps a row of 8 numbers from being read past its end; such a row gets the
  // common part of the comment only.
  if (r == kv::kHundfwdx && row.size() == 13)
    out += ";\n#   then year_mode " + std::to_string(row[8]) + ", abbrev_width " + std::to_string(row[9]) +
           ", month_width " + std::to_string(row[10]) + ",\n#   short_width " + std::to_string(row[11]) +
           ", long_width " + std::to_string(row[12]);
  if (r == kv::kHundfwkx && row.size() == 15)
    out += ";\n#   then year_mode " + std::to_string(row[8]) + ", abbrev_width " + std::to_string(row[9]) +
           ", weekday_width " + std::to_string(row[10]) + ",\n#   short_width " + std::to_string(row[11]) +
           ", medium_width " + std::to_string(row[12]) + ", wide_width " + std::to_string(row[13]) +
           ", long_width " + std::to_string(row[14]);
  return out + "\n";
}

// Makes blanks visible to someone editing the file: two blanks give "(2 blanks)", a single one "(a
// blank)", and a full stop with a blank "(with blanks)".
std::string word_description(const std::string& word) {
  if (word.empty()) return "empty";
  std::string out = "\"" + word + "\"";
  if (word.find(' ') != std::string::npos) {
    size_t blanks = 0;
    for (char c : word) blanks += c == ' ';
    out += blanks == word.size() ? (blanks == 1 ? " (a blank)" : " (" + std::to_string(blanks) + " blanks)")
                                 : " (with blanks)";
  }
  return out;
}

}  // namespace

std::string write_messages_file(const std::vector<LanguageData>& languages, const CodePage& code_page,
                                const std::string& origin) {
  for (size_t i = 0; i < languages.size(); ++i) {
    check_language(languages[i]);
    // Compares with the earlier languages only, which finds each pair once. Two languages with one
    // number would write the same message numbers twice.
    for (size_t j = 0; j < i; ++j) {
      if (languages[j].language == languages[i].language)
        throw MessagesWriterError("language " + std::to_string(languages[i].language) + " given twice");
    }
  }
  const auto number = kv::message_number;
  // The declaration has to stay the first line, as the header text below tells editors and iconv
  // users; nothing may be put before it.
  std::string out = encoding_declaration(code_page) + "\n";
  out += "# kestrvol language data: message table 154, ";
  // Joins the languages as a sentence: two give "A and B", three give "A, B and C".
  for (size_t i = 0; i < languages.size(); ++i)
    out += (i ? (i + 1 == languages.size() ? " and " : ", ") : "") + std::string("language ") +
           std::to_string(languages[i].language) + " (" + languages[i].title + ")";
  out += ".\n#\n";
  out += "# Written by kestrvol init from " + origin + ".\n";
  // iconv_name() may be null; the code page's own name then stands in the conversion hint.
  const std::string iconv = code_page.iconv_name() ? code_page.iconv_name() : code_page.name();
  out += "# Encoding: " + std::string(code_page.name()) +
         (code_page.double_byte() ? ", one or two bytes per character" : ", one byte per character") +
         ", as the first line\n";
  out += "# declares. Edit the file with an editor that keeps that encoding (or convert\n";
  out += "# with iconv -f utf-8 -t " + iconv + ", keeping the first line).\n";
  out += "#\n";
  out += "# Lines are N:TEXT, N the message number, TEXT every byte after the \":\";\n";
  out += "# blanks at the end of a line belong to the text. Lines beginning with \"#\"\n";
  out += "# are comments. The bundled data/languages.msg describes every number.\n";
  out += "#\n";
  out += "# Language L owns the " + std::to_string(kv::kMessagesPerLanguage) + " messages " +
         std::to_string(kv::kFirstMessage) + " + " + std::to_string(kv::kMessagesPerLanguage) + "*L onward:\n";
  out += "# twelve parameter rows, four name messages (names separated by single\n";
  out += "# blanks) and the word message (small words separated by \"!\").\n";
  for (const LanguageData& l : languages) {
    out += "\n# ===========================================================================\n";
    out += "# Language " + std::to_string(l.language) + ": " + l.title + "\n";
    out += "# ===========================================================================\n";
    for (const std::string& note : l.notes) out += "# " + note + "\n";
    out += "#\n# Messages " + std::to_string(number(l.language, 0)) + ".." + std::to_string(number(l.language, kv::kParameterRows - 1)) +
           " rows, " + std::to_string(number(l.language, kv::kFirstNameMessage)) + ".." +
           std::to_string(number(l.language, kv::kFirstNameMessage + 3)) + " names, " +
           std::to_string(number(l.language, kv::kWordMessage)) + " small words.\n";
    out += "# Numbers of a row: routine, smallest width, smallest decimals, largest\n";
    out += "# width, largest decimals, default width, default decimals, unused.\n";
    for (int r = 0; r < kv::kParameterRows; ++r) {
      out += row_comment(r, l.rows[r]);
      out += std::to_string(number(l.language, r)) + ":" + row_text(l.rows[r]) + "\n";
    }
    const int names = kv::kFirstNameMessage;
    // Writes the notes of one name message; called after the entry heading and before the message,
    // so they stand between the two.
    const auto notes = [&](int group) {
      for (const std::string& note : l.name_notes[group]) out += "# " + note + "\n";
    };
    out += "\n# Entries 0..11: month names\n";
    notes(0);
    // A single blank between names is the whole format, which is why check_language_names refuses
    // empty names and names with blanks.
    out += std::to_string(number(l.language, names)) + ":" + join(l.months, 12, " ") + "\n";
    out += "# Entries 12..23: month abbreviations\n";
    notes(1);
    out += std::to_string(number(l.language, names + 1)) + ":" + join(l.month_abbrevs, 12, " ") + "\n";
    out += "# Entries 24..30: weekday names, Monday first\n";
    notes(2);
    out += std::to_string(number(l.language, names + 2)) + ":" + join(l.weekdays, 7, " ") + "\n";
    out += "# Entries 31..37: weekday abbreviations, Monday first\n";
    notes(3);
    out += std::to_string(number(l.language, names + 3)) + ":" + join(l.weekday_abbrevs, 7, " ") + "\n";
    out += "# Entries 38..44, separated by \"!\":\n";
    for (int i = 0; i < 7; ++i)
      out += "#   " + std::to_string(kv::kNameCount - 7 + i) + " " + word_description(l.words[i]) + ": " +
             kWordUses[i] + "\n";
    // The leading "!" marks the start of the first word, so an empty first word is kept. The
    // default words with a blank after the year give "!! !  !! !!.".
    out += std::to_string(number(l.language, kv::kWordMessage)) + ":!" + join(l.words, 7, "!") + "\n";
  }
  return out;
}

// Overwrites all seven words, whatever they held. The formats are tried in order, and the first
// with a usable text between year and month decides.
void default_small_words(const LocaleNames& names, std::u32string words[7]) {
  std::u32string after_year = U" ";
  for (const std::u32string* format : {&names.long_date_format, &names.date_time_format, &names.date_format}) {
    // Only the first "%Y" of a format is looked at; if what follows it does not fit, the next
    // format is tried.
    const size_t year = format->find(U"%Y");
    if (year == std::u32string::npos) continue;
    // Finds the conversion after the year. For "%Y. %b", year is 0 and next is 4, leaving ". "
    // between them. Nothing between the two (next at year + 2) counts as no answer, so the blank
    // may still stand.
    const size_t next = format->find(U'%', year + 2);
    if (next == std::u32string::npos || next == year + 2) continue;
    // Three characters are taken to cover "%Ob" and "%OB"; the two-character conversions compare
    // just the first two, so whatever follows them does not matter.
    std::u32string month = format->substr(next, 3);
    const bool is_month = month.compare(0, 2, U"%b") == 0 || month.compare(0, 2, U"%B") == 0 ||
                          month.compare(0, 2, U"%h") == 0 || month == U"%Ob" || month == U"%OB";
    const std::u32string between = format->substr(year + 2, next - year - 2);
    if (!is_month || between.size() > 3 || between.find(U'!') != std::u32string::npos) continue;
    after_year = between;
    break;
  }
  words[0] = U"";
  words[1] = after_year;
  words[2] = U"  ";
  words[3] = U"";
  words[4] = after_year;
  words[5] = U"";
  words[6] = U".";
}

// Names are stored one by one, so when a character cannot be encoded, the names handled before it
// have already been replaced in out.
void set_locale_names(const LocaleNames& names, const CodePage& code_page, const std::string& locale,
                      LanguageData* out) {
  // The text built here is the context for encode's error. The number counts from 1 for months and
  // weekdays, but is the entry number, 38 to 44, for small words.
  const auto put = [&](const std::u32string& name, const std::string& what, int number, std::string* target) {
    *target = encode(name, code_page,
                     "locale " + locale + ", " + what + " " + std::to_string(number) + " \"" + to_utf8(name) + "\"");
  };
  for (int i = 0; i < 12; ++i) {
    put(names.months[i], "month name", i + 1, &out->months[i]);
    put(names.month_abbrevs[i], "month abbreviation", i + 1, &out->month_abbrevs[i]);
  }
  for (int i = 0; i < 7; ++i) {
    put(names.weekdays[i], "weekday name", i + 1, &out->weekdays[i]);
    put(names.weekday_abbrevs[i], "weekday abbreviation", i + 1, &out->weekday_abbrevs[i]);
  }
  std::u32string words[7];
  default_small_words(names, words);
  for (int i = 0; i < 7; ++i) put(words[i], "small word", kv::kNameCount - 7 + i, &out->words[i]);
}

}  // namespace kvcli
