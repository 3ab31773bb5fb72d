/*
 * Converts text between UTF-8 and code pages of one or two bytes a character, and picks a code
 * page for a locale. Everything rests on constant tables: one list of mappings sorted by byte key
 * serves decoding, and an index into it ordered by first code point serves encoding. Text typed in
 * UTF-8 is decoded to code points first and then encoded, with each step reporting how much input
 * it used so that the caller can advance. Pages are looked up by a normalised name in a list built
 * on first use, and the locale functions combine that lookup with the SUPPORTED file and trial
 * encoding.
 */
#include "cli/common/codepage.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli/common/codepage_data.h"

namespace kvcli {

namespace {

using codepage_data::Mapping;
using codepage_data::Table;

// Names compare ignoring case, "-", "_" and blanks.
std::string name_key(const std::string& name) {
  std::string key;
  for (char c : name) {
    if (c == '-' || c == '_' || c == ' ') continue;
    // Only ASCII letters are folded, so the result does not depend on the C locale: "iso_8859-2"
    // and "ISO8859-2" both become "ISO88592".
    key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  return key;
}

bool named(const char* const* names, const std::string& key) {
  for (const char* const* n = names; *n; ++n) {
    if (name_key(*n) == key) return true;
  }
  return false;
}

// Packs the length into the top byte and the bytes below it, first byte highest: A4 40 becomes
// 0x0200A440, while the single byte A4 is 0x010000A4. The length keeps sequences of different
// sizes apart and sorts shorter ones first.
uint32_t key_of(const uint8_t* bytes, size_t length) {
  uint32_t key = static_cast<uint32_t>(length) << 24;
  for (size_t i = 0; i < length; ++i) key |= static_cast<uint32_t>(bytes[i]) << (8 * (length - 1 - i));
  return key;
}

const Mapping* mapping_of(const Table& table, uint32_t key) {
  const Mapping* end = table.mappings + table.mapping_count;
  // The binary search needs the table's mappings in ascending key order; lower_bound gives the
  // first key not below the wanted one, so equality is still to be checked.
  const Mapping* m = std::lower_bound(table.mappings, end, key,
                                      [](const Mapping& a, uint32_t k) { return a.key < k; });
  return m != end && m->key == key ? m : nullptr;
}

// The code points of a mapping: a pointer to them and their number.
const uint32_t* code_points(const Mapping& m, size_t* count) {
  // With the flag set, the rest of the field is an offset into kSequences, where the first element
  // is the count and the code points follow it.
  if (m.unicode & codepage_data::kSequenceFlag) {
    const uint32_t* sequence = codepage_data::kSequences + (m.unicode & ~codepage_data::kSequenceFlag);
    *count = sequence[0];
    return sequence + 1;
  }
  *count = 1;
  // Points into the mapping itself, so the result is valid only as long as the mapping is; the
  // table entries passed here outlive every call.
  return &m.unicode;
}

uint32_t first_code_point(const Mapping& m) {
  size_t count;
  return code_points(m, &count)[0];
}

// The reverse of key_of: the top byte says how many of the low bytes to write, so 0x0200A440 gives
// A4 and then 40.
void append_bytes(std::string* out, uint32_t key) {
  const size_t length = key >> 24;
  for (size_t i = 0; i < length; ++i) out->push_back(static_cast<char>((key >> (8 * (length - 1 - i))) & 0xff));
}

// Decodes one UTF-8 sequence at text[i]; false for a sequence that is not
// UTF-8. *length is the number of bytes taken.
bool next_utf8(const std::string& text, size_t i, uint32_t* code, size_t* length) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t b = byte(i);
  if (b < 0x80) {
    *code = b;
    *length = 1;
    return true;
  }
  size_t n;
  uint32_t c, low;
  // Bytes 80 to BF only continue a sequence, and C0 and C1 could only begin overlong forms, so
  // none of them is accepted as a first byte.
  if (b >= 0xc2 && b <= 0xdf) {
    n = 2; c = b & 0x1f; low = 0x80;
  } else if (b >= 0xe0 && b <= 0xef) {
    n = 3; c = b & 0x0f; low = 0x800;
  } else if (b >= 0xf0 && b <= 0xf4) {
    n = 4; c = b & 0x07; low = 0x10000;
  } else {
    return false;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (i + n > text.size()) return false;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return false;
    c = (c << 6) | (byte(i + k) & 0x3f);
  }
  // The low bound catches overlong forms the first byte does not reveal: E0 80 80 decodes to 0,
  // below the 0x800 that three bytes are meant for.
  if (c < low || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return false;
  *code = c;
  *length = n;
  return true;
}

std::string hex_byte(uint8_t b) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", b);
  return buffer;
}

std::string not_in(uint32_t code, const CodePage& code_page) {
  return describe_character(code) + " is not in " + code_page.name();
}

}  // namespace

const char* CodePage::name() const { return table_->names[0]; }

std::vector<std::string> CodePage::names() const {
  std::vector<std::string> out;
  for (const char* const* n = table_->names; *n; ++n) out.push_back(*n);
  return out;
}

const char* CodePage::iconv_name() const {
  return table_->iconv_name < 0 ? nullptr : table_->names[table_->iconv_name];
}

bool CodePage::double_byte() const { return table_->double_byte; }
const uint8_t* CodePage::lower_case() const { return table_->lower; }

bool CodePage::decode(const uint8_t* bytes, size_t size, std::u32string* out, size_t* length) const {
  // Tries the longest sequence first, so a two-byte character wins over a mapping of its first
  // byte alone. With size 0 the loop does not run and the answer is false.
  for (size_t n = std::min<size_t>(table_->longest, size); n >= 1; --n) {
    const Mapping* m = mapping_of(*table_, key_of(bytes, n));
    if (!m) continue;
    size_t count;
    const uint32_t* codes = code_points(*m, &count);
    out->append(codes, codes + count);
    *length = n;
    return true;
  }
  return false;
}

bool CodePage::encode(const std::u32string& text, size_t i, std::string* out, size_t* taken) const {
  const uint16_t* begin = table_->by_unicode;
  const uint16_t* end = begin + table_->mapping_count;
  const Mapping* mappings = table_->mappings;
  const uint32_t first = text[i];
  // The index lists mappings by their first code point, so all candidates for this character lie
  // side by side from here. The caller must pass an i below text.size().
  const uint16_t* at = std::lower_bound(begin, end, first, [&](uint16_t index, uint32_t code) {
    return first_code_point(mappings[index]) < code;
  });
  // Of the mappings whose code points start at text[i], the longest that
  // matches; of equals, the first in the index (the fewest, lowest bytes).
  const Mapping* best = nullptr;
  size_t best_count = 0;
  for (; at != end && first_code_point(mappings[*at]) == first; ++at) {
    size_t count;
    const uint32_t* codes = code_points(mappings[*at], &count);
    // Skipping counts that are not greater keeps the earliest of equal matches, and the size test
    // keeps the comparison below from running past the end of the text.
    if (count <= best_count || i + count > text.size()) continue;
    if (std::equal(codes, codes + count, text.begin() + static_cast<std::ptrdiff_t>(i))) {
      best = &mappings[*at];
      best_count = count;
    }
  }
  if (!best) return false;
  append_bytes(out, best->key);
  *taken = best_count;
  return true;
}

bool CodePage::to_unicode(uint8_t byte, uint32_t* code) const {
  const Mapping* m = mapping_of(*table_, key_of(&byte, 1));
  // A byte that stands for several code points has no single answer and is refused here, although
  // decode() accepts it.
  if (!m || (m->unicode & codepage_data::kSequenceFlag)) return false;
  *code = m->unicode;
  return true;
}

bool CodePage::from_unicode(uint32_t code, uint8_t* byte) const {
  std::string out;
  size_t taken;
  // A text of one code point rules out the longer sequences inside encode(), so what remains to
  // check is that the result is a single byte.
  if (!encode(std::u32string(1, static_cast<char32_t>(code)), 0, &out, &taken) || out.size() != 1) return false;
  *byte = static_cast<uint8_t>(out[0]);
  return true;
}

const CodePage* CodePage::find(const std::string& name) {
  const std::string key = name_key(name);
  // A name made only of ignored characters, such as "-", has an empty key and is treated as
  // unknown.
  if (key.empty()) return nullptr;
  for (const CodePage* page : all()) {
    if (named(page->table_->names, key)) return page;
  }
  return nullptr;
}

std::string CodePage::refusal(const std::string& name) {
  const std::string key = name_key(name);
  for (size_t i = 0; i < codepage_data::kRefusedCount; ++i) {
    if (!key.empty() && named(codepage_data::kRefused[i].names, key)) return codepage_data::kRefused[i].reason;
  }
  return "";
}

const CodePage& CodePage::get(const std::string& name) {
  // The lookup comes first, so the refusal list matters only for a name that no page carries.
  if (const CodePage* page = find(name)) return *page;
  const std::string reason = refusal(name);
  if (!reason.empty()) throw CodePageError("code page " + name + ": " + reason);
  throw CodePageError("no code page " + name + " (" + built_in_code_pages() + ")");
}

const std::vector<const CodePage*>& CodePage::all() {
  static const std::vector<const CodePage*> pages = [] {
    // Both vectors are static, so the pointers handed out stay valid for the rest of the run. They
    // are taken only after storage is filled, and each page has one address, which lets callers
    // compare pages by pointer.
    static std::vector<CodePage> storage;
    storage.reserve(codepage_data::kTableCount);
    for (size_t i = 0; i < codepage_data::kTableCount; ++i) storage.emplace_back(&codepage_data::kTables[i]);
    std::vector<const CodePage*> out;
    for (const CodePage& page : storage) out.push_back(&page);
    return out;
  }();
  return pages;
}

std::string built_in_code_pages() {
  return "the code pages are glibc's charmaps of one or two bytes a character, by their names "
         "and aliases: ISO-8859-1, ISO-8859-2, CP1252, KOI8-R, BIG5 ...";
}

// Splits the code point into six-bit groups from the top: U+0151 becomes C5 91. Nothing is
// validated here, so a surrogate would be written as three bytes that next_utf8 refuses.
void append_utf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xc0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xe0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  }
}

std::string to_utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

std::string describe_character(uint32_t code) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(code));
  std::string out = buffer;
  const bool printable = code >= 0x20 && code != 0x7f && !(code >= 0x80 && code < 0xa0) &&
                         code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff);
  if (printable) {
    out += " \"";
    append_utf8(out, code);
    out += "\"";
  }
  return out;
}

std::u32string decode_utf8(const std::string& text, const std::string& where) {
  std::u32string out;
  size_t i = 0;
  while (i < text.size()) {
    uint32_t code;
    size_t length;
    if (!next_utf8(text, i, &code, &length))
      throw CodePageError(where + ": not UTF-8 at byte " + std::to_string(i + 1) + " (" +
                          hex_byte(static_cast<uint8_t>(text[i])) + ")");
    out += static_cast<char32_t>(code);
    i += length;
  }
  return out;
}

std::string code_page_to_utf8(const uint8_t* bytes, size_t length, const CodePage& code_page) {
  std::string out;
  std::u32string codes;
  size_t i = 0;
  while (i < length) {
    size_t taken;
    // decode() appends, so the previous character has to be cleared first.
    codes.clear();
    if (code_page.decode(bytes + i, length - i, &codes, &taken)) {
      for (char32_t c : codes) append_utf8(out, c);
      i += taken;
    } else {
      // Only one byte is skipped, so a valid character right after a bad lead byte is still
      // decoded.
      append_utf8(out, 0xfffd);
      ++i;
    }
  }
  return out;
}

std::string encode(const std::u32string& text, const CodePage& code_page, const std::string& where) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t taken;
    if (!code_page.encode(text, i, &out, &taken)) throw CodePageError(where + ": " + not_in(text[i], code_page));
    i += taken;
  }
  return out;
}

std::string utf8_to_code_page(const std::string& utf8, const CodePage& code_page, const std::string& where) {
  return encode(decode_utf8(utf8, where), code_page, where);
}

std::string messages_file_to_code_page(const std::string& bytes, const CodePage& code_page,
                                       const std::string& file_name) {
  size_t start = 0;
  if (bytes.compare(0, 3, "\xef\xbb\xbf") == 0) start = 3;
  // The file's code points, with the line and column of each.
  std::u32string text;
  // Runs parallel to text, one entry for each code point, so the encoding pass can name the place
  // of text[i]. Since the whole file is decoded first, a UTF-8 error anywhere is reported ahead of
  // a character the code page lacks.
  std::vector<std::pair<long, long>> places;
  text.reserve(bytes.size());
  long line = 1, column = 1;
  const auto where = [&](long l, long c) {
    return file_name + ":" + std::to_string(l) + ":" + std::to_string(c) + ": ";
  };
  for (size_t i = start; i < bytes.size();) {
    uint32_t code;
    size_t length;
    if (!next_utf8(bytes, i, &code, &length))
      throw CodePageError(where(line, column) + "not UTF-8 (byte " + hex_byte(static_cast<uint8_t>(bytes[i])) + ")");
    text += static_cast<char32_t>(code);
    places.emplace_back(line, column);
    i += length;
    // Only "\n" starts a new line; a "\r" before it counts as a column.
    if (code == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t taken;
    if (!code_page.encode(text, i, &out, &taken))
      throw CodePageError(where(places[i].first, places[i].second) + not_in(text[i], code_page));
    i += taken;
  }
  return out;
}

const char kDefaultSupportedFile[] = "/usr/share/i18n/SUPPORTED";

namespace {

// The entries of a SUPPORTED file: locale name and character set.
std::vector<std::pair<std::string, std::string>> supported_entries(const std::string& supported_file) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::ifstream in(supported_file, std::ios::binary);
  std::string line;
  // A file that cannot be opened yields no entries, and the cap bounds the work on a huge one.
  // Lines with fewer than two fields are passed over.
  while (in && std::getline(in, line) && entries.size() < 100000) {
    std::istringstream fields(line);
    std::string name, charset;
    if (fields >> name >> charset) entries.emplace_back(name, charset);
  }
  return entries;
}

}  // namespace

std::string supported_code_page(const std::string& locale, const std::string& supported_file) {
  std::vector<std::string> wanted = {locale};
  const size_t dot = locale.find('.');
  if (dot != std::string::npos) {
    const size_t at = locale.find('@', dot);
    // Removes the code set but keeps a modifier: "de_DE.UTF-8@euro" is also looked up as
    // "de_DE@euro".
    wanted.push_back(locale.substr(0, dot) + (at == std::string::npos ? "" : locale.substr(at)));
  }
  const auto entries = supported_entries(supported_file);
  // Names form the outer loop, so an entry for the name as given wins over one for the shortened
  // name, wherever they stand in the file. A UTF-8 entry does not end the search.
  for (const std::string& name : wanted) {
    for (const auto& entry : entries) {
      if (entry.first == name && name_key(entry.second) != "UTF8") return entry.second;
    }
  }
  return "";
}

namespace {

// The code pages a locale with no code page of its own (one glibc offers
// in UTF-8 only) is tried in: the Western ones first, in this order, then
// those the SUPPORTED file gives other locales, in its order, then every
// other single-byte one and then the double-byte ones, by name.
const char* const kPreferred[] = {"ISO-8859-1", "ISO-8859-2", "ISO-8859-15", "CP1250", "CP1252"};

std::vector<const CodePage*> fallback_order(const std::string& supported_file) {
  std::vector<const CodePage*> order;
  for (const char* name : kPreferred) order.push_back(&CodePage::get(name));
  for (const auto& entry : supported_entries(supported_file)) {
    const CodePage* page = CodePage::find(entry.second);
    // Character sets that are no code page here give null and are skipped; the find keeps each
    // page at its earliest place.
    if (page && std::find(order.begin(), order.end(), page) == order.end()) order.push_back(page);
  }
  for (bool doubled : {false, true}) {
    for (const CodePage* page : CodePage::all()) {
      if (page->double_byte() == doubled && std::find(order.begin(), order.end(), page) == order.end())
        order.push_back(page);
    }
  }
  return order;
}

// Encodes only to see whether it succeeds and drops the bytes. With no texts every page qualifies,
// so the first in the fallback order is chosen.
bool holds(const CodePage& page, const std::vector<std::u32string>& texts) {
  for (const std::u32string& text : texts) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
      size_t taken;
      if (!page.encode(text, i, &out, &taken)) return false;
      i += taken;
    }
  }
  return true;
}

}  // namespace

const CodePage& default_code_page(const std::string& locale, const std::string& supported_file,
                                  const std::vector<std::u32string>& texts) {
  const size_t dot = locale.find('.');
  if (dot != std::string::npos) {
    // For "de_DE.ISO-8859-15@euro" this cuts out "ISO-8859-15". Without "@" the length is huge and
    // substr stops at the end of the name.
    const std::string code_set = locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
    if (const CodePage* page = CodePage::find(code_set)) return *page;
  }
  const std::string listed = supported_code_page(locale, supported_file);
  if (!listed.empty()) {
    if (const CodePage* page = CodePage::find(listed)) return *page;
    const std::string reason = CodePage::refusal(listed);
    // A listed character set that cannot be used is an error, not a reason to go on to the
    // fallback pages.
    throw CodePageError("locale " + locale + ": its code page " + listed + " " +
                        (reason.empty() ? "is no glibc charmap" : reason) + "; give --encoding");
  }
  for (const CodePage* page : fallback_order(supported_file)) {
    if (holds(*page, texts)) return *page;
  }
  throw CodePageError("locale " + locale + ": no code page holds its names; give --encoding");
}

}  // namespace kvcli
