// The messages file that "kestrvol init" writes: the seventeen messages of
// each language given (language 13 from a locale, language 0 English), with
// comments in the style of the bundled data/languages.msg.
//
// The writer composes text only: the names come already in the file's code
// page, and the numbers (routines, widths, the word-date and weekday-date
// settings) are computed by the caller from the module's layout rules; the
// message numbers are the module's language loader's.
// Errors are MessagesWriterError, one line naming the language and the name
// or row at fault.
#ifndef KESTRVOL_CLI_AUTHORING_MESSAGES_WRITER_H
#define KESTRVOL_CLI_AUTHORING_MESSAGES_WRITER_H

#include <stdexcept>
#include <string>
#include <vector>

#include "cli/common/codepage.h"
#include "cli/authoring/locale_source.h"
#include "contract/work_area.h"

namespace kvcli {

struct MessagesWriterError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct LanguageData {
  int language = 0;
  std::string title;                 // "German (de_DE)": for the comments
  // Rows 0..11: eight numbers each; row 3 five more (the word-date
  // settings), row 4 seven more (the weekday-date settings).
  std::vector<int> rows[kv::kParameterRows];
  // Names in the file's code page. Weekdays Monday first.
  std::string months[12], month_abbrevs[12], weekdays[7], weekday_abbrevs[7];
  // Entries 38..44 (the word message).
  std::string words[7];
  // Comment lines in the file's code page, without their "# ": about the
  // language, after its heading; about the names of a name message (0 month
  // names, 1 month abbreviations, 2 weekday names, 3 weekday
  // abbreviations), above that message.
  std::vector<std::string> notes;
  std::vector<std::string> name_notes[4];
};

// The whole file: the code page's declaration in the first line
// (data_code_page.h), a header that says where the data come from
// (`origin`, e.g. "the glibc locale source hu_HU") and in which code page,
// then each
// language in the order given. Checks what the module's loader needs: 45
// names that hold no blank (the small words may), none empty but the small
// words, every name below 256 bytes, the name text within the module's 500
// bytes, no "!" in a small word, no line end or zero byte anywhere; rows of
// 8 numbers (row 3: 8 or 13, row 4: 8 or 15) from 0 to 32767.
std::string write_messages_file(const std::vector<LanguageData>& languages, const CodePage& code_page,
                                const std::string& origin);

// What write_messages_file checks of a language's names (the part that
// does not concern the rows); throws MessagesWriterError.
void check_language_names(const LanguageData& language);

// Entries 38..44 for a locale. The locale sources say nothing of most of
// them; what they give is the text between the year and the month in the
// locale's date formats (date_fmt, d_t_fmt, d_fmt, the first that writes
// "%Y" directly followed by text and a month conversion): Hungarian
// "%Y. %b. %-e." gives ". " for entries 39 and 42. A text of more than
// three characters, or one holding "!" or "%", is not taken. Otherwise a
// blank. Entry 40 (after the abbreviation, weekday and word date only) is
// two blanks, of which the layout keeps one at the medium widths; entry 44
// (the date separator of the numeric year-month-day date, which writes it
// after the day as well) is a full stop; 38, 41 and 43 are read by no layout
// and stay empty.
void default_small_words(const LocaleNames& names, std::u32string words[7]);

// Puts a locale's names into a language's data in the code page, as they
// are (init's changes to them are made before, locale_choices.h); the
// small words from default_small_words. A character the code page lacks throws
// CodePageError naming the locale, the name and the character:
// "locale de_DE, month name 3 "März": U+00E4 "ä" is not in ISO-8859-2".
// The rows are left as they are.
void set_locale_names(const LocaleNames& names, const CodePage& code_page, const std::string& locale,
                      LanguageData* out);

}  // namespace kvcli

#endif
