// The code pages language data are stored in: every glibc charmap whose
// characters take one or two bytes, built into the tool from the `locales`
// package's charmaps at build time (scripts/codepage_tables.py), the same
// tables on every build, so the Windows tool needs no file at run time.
// Each holds its names (glibc's name first, then its aliases), both
// directions and the lower-case table the host's mapping table is made of.
// The module handles text as bytes; names from the locale sources and
// messages files typed in UTF-8 are converted through these tables.
//
// Charmaps the host cannot hold (UTF-8, GB18030, EUC-JP and others of more
// bytes a character; those with other characters at ASCII's bytes, such as
// EBCDIC) are known by name too, with the reason, for the errors.
//
// Errors are CodePageError, whose message is one line. A character a code
// page lacks is named as U+XXXX with the character itself in quotes, after
// where it came from ("FILE:LINE:COLUMN: ", or the caller's description).
#ifndef KESTRVOL_CLI_COMMON_CODEPAGE_H
#define KESTRVOL_CLI_COMMON_CODEPAGE_H

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvcli {

namespace codepage_data {
struct Table;
}

struct CodePageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class CodePage {
 public:
  // glibc's name of the charmap: "ISO-8859-2", "CP1250", "KOI8-U", "BIG5".
  const char* name() const;
  // The name and every alias glibc has for it, the name first.
  std::vector<std::string> names() const;
  // The first of names() that glibc's iconv converts by, for the commands
  // the tool prints; null when iconv has no converter for the code page.
  const char* iconv_name() const;
  // True when a character may take two bytes, a lead byte and a trail byte
  // (BIG5, GBK, SHIFT_JIS ...); the host's double-byte indicator.
  bool double_byte() const;
  // The lower-case byte of each of the 256 bytes: the byte of the
  // character's simple lower case (Unicode's, no locale's rule) where this
  // code page holds it as one byte, else the byte itself; the identity for
  // a double-byte code page. The replacement host's mapping table.
  const uint8_t* lower_case() const;

  // The character that starts at bytes[0] (size bytes available): appends
  // its code points to *out (one, or several for a glyph some code pages
  // hold as one byte) and sets *length to the bytes taken, the longest
  // sequence the code page maps. False, with nothing appended, when no
  // sequence there is mapped (a byte the code page leaves undefined, a
  // lead byte without a valid trail byte).
  bool decode(const uint8_t* bytes, size_t size, std::u32string* out, size_t* length) const;
  // The bytes of the characters that start at text[i]: the longest run of
  // code points the code page maps, appended to *out; *taken code points
  // are used. False when text[i] is in no mapping.
  bool encode(const std::u32string& text, size_t i, std::string* out, size_t* taken) const;

  // One byte, one character: the code point of a byte that is a character
  // on its own; false for a byte left undefined or a lead byte.
  bool to_unicode(uint8_t byte, uint32_t* code) const;
  // The byte of a code point the code page holds as one byte; false when it
  // has none, or only a sequence of bytes.
  bool from_unicode(uint32_t code, uint8_t* byte) const;

  // Looks a name or alias up, ignoring case, "-", "_" and blanks:
  // iso-8859-2, ISO8859-2, latin2, l2, windows-1250, cp1250, sjis ...
  // Null when no code page is known by it (also for a refused charmap).
  static const CodePage* find(const std::string& name);
  // Why a charmap glibc has is not a code page of the tool, as a phrase
  // ("takes up to 6 bytes a character; the host's text is single- or
  // double-byte"); empty when the name is no refused charmap.
  static std::string refusal(const std::string& name);
  // find(), or CodePageError: "code page NAME: REASON" for a refused
  // charmap, "no code page NAME (...)" for an unknown name.
  static const CodePage& get(const std::string& name);
  // Every code page, by glibc's name.
  static const std::vector<const CodePage*>& all();

  explicit CodePage(const codepage_data::Table* table) : table_(table) {}

 private:
  const codepage_data::Table* table_;
};

// Where the code pages' names are listed for an error message:
// "see kestrvol init --list-encodings"-like pointers are the caller's; this
// is a short list of the ones most data use.
std::string built_in_code_pages();

// U+XXXX and the character in double quotes (as UTF-8), for messages:
// U+0151 "ő". A control character or an invalid code point is shown by
// its number only.
std::string describe_character(uint32_t code);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, uint32_t code);
std::string to_utf8(const std::u32string& text);

// Bytes in a code page to UTF-8; a byte (or sequence) the code page leaves
// undefined becomes U+FFFD, and decoding goes on after its first byte.
std::string code_page_to_utf8(const uint8_t* bytes, size_t length, const CodePage& code_page);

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

// The character set other than UTF-8 the SUPPORTED file lists for a
// locale name, "" when it lists none. The name is looked up as given
// ("de_DE@euro"); a name with a code set ("de_DE.UTF-8", "de_DE.iso88591")
// is first looked up as given and then without its code set. An unreadable
// file gives "".
std::string supported_code_page(const std::string& locale, const std::string& supported_file);

// The code page language data for a locale are written in when none is
// given: the code set in the locale's name when that is a code page
// ("de_DE.ISO-8859-15"); else the SUPPORTED file's entry when that is one;
// else (no entry: a locale glibc offers in UTF-8 only, or no SUPPORTED
// file) the first code page that holds every character of `texts`, of
// ISO-8859-1, ISO-8859-2, ISO-8859-15, CP1250 and CP1252, then those the
// SUPPORTED file lists, then every other. Throws CodePageError when the SUPPORTED entry is
// refused, or no fallback code page holds the texts: both name --encoding.
const CodePage& default_code_page(const std::string& locale, const std::string& supported_file,
                                  const std::vector<std::u32string>& texts);

}  // namespace kvcli

#endif
