// Single-byte code pages built into the tool, the same tables on every
// build: ISO-8859-1, ISO-8859-2, ISO-8859-15, windows-1250 and
// windows-1252, each in both directions. Language data are stored in one of
// them (the module handles text as bytes); names from the locale sources
// and messages files typed in UTF-8 are converted through these tables.
//
// Errors are CodePageError, whose message is one line. A character a code
// page lacks is named as U+XXXX with the character itself in quotes, after
// where it came from ("FILE:LINE:COLUMN: ", or the caller's description).
#ifndef KESTRVOL_CLI_COMMON_CODEPAGE_H
#define KESTRVOL_CLI_COMMON_CODEPAGE_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvcli {

struct CodePageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class CodePage {
 public:
  // The canonical name: "ISO-8859-1", "ISO-8859-2", "ISO-8859-15",
  // "CP1250", "CP1252".
  const char* name() const { return name_; }
  // The code point of a byte; false for a byte the code page leaves
  // undefined (five bytes of CP1250 and of CP1252).
  bool to_unicode(uint8_t byte, uint32_t* code) const;
  // The byte of a code point; false when the code page has none.
  bool from_unicode(uint32_t code, uint8_t* byte) const;

  // Looks a name up, ignoring case, "-" and "_": iso-8859-2, ISO8859-2,
  // iso_8859-2, latin2, l2, windows-1250, cp1250 ... Null when unknown.
  static const CodePage* find(const std::string& name);
  // The same; an unknown name throws CodePageError naming the known ones.
  static const CodePage& get(const std::string& name);
  // Every built-in code page, in the order above.
  static const std::vector<const CodePage*>& all();

  CodePage(const char* name, const uint16_t* high) : name_(name), high_(high) {}

 private:
  const char* name_;
  const uint16_t* high_;  // code points of bytes 0x80..0xff (0: undefined); null: the byte itself
};

// The names of the built-in code pages, for messages: "ISO-8859-1, ...".
std::string built_in_code_pages();

// U+XXXX and the character in double quotes (as UTF-8), for messages:
// U+0151 "ő". A control character or an invalid code point is shown by
// its number only.
std::string describe_character(uint32_t code);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, uint32_t code);
std::string to_utf8(const std::u32string& text);

// Decodes UTF-8. A byte sequence that is not UTF-8 (overlong forms,
// surrogates and code points beyond U+10FFFF included) throws
// CodePageError "WHERE: not UTF-8 at byte N (0xXX)".
std::u32string decode_utf8(const std::string& text, const std::string& where);

// Code points to the code page. A character it lacks throws
// CodePageError "WHERE: U+XXXX "c" is not in CODEPAGE".
std::string encode(const std::u32string& text, const CodePage& code_page, const std::string& where);
// A UTF-8 text to the code page: the same, after decode_utf8.
std::string utf8_to_code_page(const std::string& utf8, const CodePage& code_page,
                              const std::string& where);

// A messages file typed in UTF-8, converted to the code page as it is
// read: a leading UTF-8 byte-order mark is dropped; the line ends stay as
// they are. A byte sequence that is not UTF-8, or a character the code page
// lacks, throws CodePageError "FILE:LINE:COLUMN: ..." (the column counts
// characters from 1).
std::string messages_file_to_code_page(const std::string& bytes, const CodePage& code_page,
                                       const std::string& file_name);

// Where glibc keeps the list of the locales it supports with their
// character sets.
extern const char kDefaultSupportedFile[];

// The single-byte character set the SUPPORTED file lists for a locale
// name, "" when it lists none. The name is looked up as given
// ("de_DE@euro"); a name with a code set ("de_DE.UTF-8", "de_DE.iso88591")
// is first looked up as given and then without its code set. UTF-8 entries
// are passed over. An unreadable file gives "".
std::string supported_code_page(const std::string& locale, const std::string& supported_file);

// The code page language data for a locale are written in when none is
// given: the code set in the locale's name when that is a built-in code
// page ("de_DE.ISO-8859-15"); else the SUPPORTED file's single-byte entry
// when that is built in; else (no entry: a locale glibc offers in UTF-8
// only, or no SUPPORTED file) the first built-in code page, in the order
// of all(), that holds every character of `texts`. Throws CodePageError
// when the SUPPORTED entry is not built in, or no built-in code page holds
// the texts: both name --encoding.
const CodePage& default_code_page(const std::string& locale, const std::string& supported_file,
                                  const std::vector<std::u32string>& texts);

}  // namespace kvcli

#endif
