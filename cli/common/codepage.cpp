#include "cli/common/codepage.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace kvcli {

namespace {

// Code points of the bytes 0x80 to 0xff; 0 marks a byte the code page
// leaves undefined. Bytes below 0x80 are ASCII in every one of them, and
// ISO-8859-1 maps every byte to the code point of the same number.
const uint16_t kIso8859_2[128] = {
    0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087,
    0x0088, 0x0089, 0x008a, 0x008b, 0x008c, 0x008d, 0x008e, 0x008f,
    0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095, 0x0096, 0x0097,
    0x0098, 0x0099, 0x009a, 0x009b, 0x009c, 0x009d, 0x009e, 0x009f,
    0x00a0, 0x0104, 0x02d8, 0x0141, 0x00a4, 0x013d, 0x015a, 0x00a7,
    0x00a8, 0x0160, 0x015e, 0x0164, 0x0179, 0x00ad, 0x017d, 0x017b,
    0x00b0, 0x0105, 0x02db, 0x0142, 0x00b4, 0x013e, 0x015b, 0x02c7,
    0x00b8, 0x0161, 0x015f, 0x0165, 0x017a, 0x02dd, 0x017e, 0x017c,
    0x0154, 0x00c1, 0x00c2, 0x0102, 0x00c4, 0x0139, 0x0106, 0x00c7,
    0x010c, 0x00c9, 0x0118, 0x00cb, 0x011a, 0x00cd, 0x00ce, 0x010e,
    0x0110, 0x0143, 0x0147, 0x00d3, 0x00d4, 0x0150, 0x00d6, 0x00d7,
    0x0158, 0x016e, 0x00da, 0x0170, 0x00dc, 0x00dd, 0x0162, 0x00df,
    0x0155, 0x00e1, 0x00e2, 0x0103, 0x00e4, 0x013a, 0x0107, 0x00e7,
    0x010d, 0x00e9, 0x0119, 0x00eb, 0x011b, 0x00ed, 0x00ee, 0x010f,
    0x0111, 0x0144, 0x0148, 0x00f3, 0x00f4, 0x0151, 0x00f6, 0x00f7,
    0x0159, 0x016f, 0x00fa, 0x0171, 0x00fc, 0x00fd, 0x0163, 0x02d9,
};
const uint16_t kIso8859_15[128] = {
    0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087,
    0x0088, 0x0089, 0x008a, 0x008b, 0x008c, 0x008d, 0x008e, 0x008f,
    0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095, 0x0096, 0x0097,
    0x0098, 0x0099, 0x009a, 0x009b, 0x009c, 0x009d, 0x009e, 0x009f,
    0x00a0, 0x00a1, 0x00a2, 0x00a3, 0x20ac, 0x00a5, 0x0160, 0x00a7,
    0x0161, 0x00a9, 0x00aa, 0x00ab, 0x00ac, 0x00ad, 0x00ae, 0x00af,
    0x00b0, 0x00b1, 0x00b2, 0x00b3, 0x017d, 0x00b5, 0x00b6, 0x00b7,
    0x017e, 0x00b9, 0x00ba, 0x00bb, 0x0152, 0x0153, 0x0178, 0x00bf,
    0x00c0, 0x00c1, 0x00c2, 0x00c3, 0x00c4, 0x00c5, 0x00c6, 0x00c7,
    0x00c8, 0x00c9, 0x00ca, 0x00cb, 0x00cc, 0x00cd, 0x00ce, 0x00cf,
    0x00d0, 0x00d1, 0x00d2, 0x00d3, 0x00d4, 0x00d5, 0x00d6, 0x00d7,
    0x00d8, 0x00d9, 0x00da, 0x00db, 0x00dc, 0x00dd, 0x00de, 0x00df,
    0x00e0, 0x00e1, 0x00e2, 0x00e3, 0x00e4, 0x00e5, 0x00e6, 0x00e7,
    0x00e8, 0x00e9, 0x00ea, 0x00eb, 0x00ec, 0x00ed, 0x00ee, 0x00ef,
    0x00f0, 0x00f1, 0x00f2, 0x00f3, 0x00f4, 0x00f5, 0x00f6, 0x00f7,
    0x00f8, 0x00f9, 0x00fa, 0x00fb, 0x00fc, 0x00fd, 0x00fe, 0x00ff,
};
const uint16_t kCp1250[128] = {
    0x20ac, 0x0000, 0x201a, 0x0000, 0x201e, 0x2026, 0x2020, 0x2021,
    0x0000, 0x2030, 0x0160, 0x2039, 0x015a, 0x0164, 0x017d, 0x0179,
    0x0000, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0161, 0x203a, 0x015b, 0x0165, 0x017e, 0x017a,
    0x00a0, 0x02c7, 0x02d8, 0x0141, 0x00a4, 0x0104, 0x00a6, 0x00a7,
    0x00a8, 0x00a9, 0x015e, 0x00ab, 0x00ac, 0x00ad, 0x00ae, 0x017b,
    0x00b0, 0x00b1, 0x02db, 0x0142, 0x00b4, 0x00b5, 0x00b6, 0x00b7,
    0x00b8, 0x0105, 0x015f, 0x00bb, 0x013d, 0x02dd, 0x013e, 0x017c,
    0x0154, 0x00c1, 0x00c2, 0x0102, 0x00c4, 0x0139, 0x0106, 0x00c7,
    0x010c, 0x00c9, 0x0118, 0x00cb, 0x011a, 0x00cd, 0x00ce, 0x010e,
    0x0110, 0x0143, 0x0147, 0x00d3, 0x00d4, 0x0150, 0x00d6, 0x00d7,
    0x0158, 0x016e, 0x00da, 0x0170, 0x00dc, 0x00dd, 0x0162, 0x00df,
    0x0155, 0x00e1, 0x00e2, 0x0103, 0x00e4, 0x013a, 0x0107, 0x00e7,
    0x010d, 0x00e9, 0x0119, 0x00eb, 0x011b, 0x00ed, 0x00ee, 0x010f,
    0x0111, 0x0144, 0x0148, 0x00f3, 0x00f4, 0x0151, 0x00f6, 0x00f7,
    0x0159, 0x016f, 0x00fa, 0x0171, 0x00fc, 0x00fd, 0x0163, 0x02d9,
};
const uint16_t kCp1252[128] = {
    0x20ac, 0x0000, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
    0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017d, 0x0000,
    0x0000, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
    0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x0000, 0x017e, 0x0178,
    0x00a0, 0x00a1, 0x00a2, 0x00a3, 0x00a4, 0x00a5, 0x00a6, 0x00a7,
    0x00a8, 0x00a9, 0x00aa, 0x00ab, 0x00ac, 0x00ad, 0x00ae, 0x00af,
    0x00b0, 0x00b1, 0x00b2, 0x00b3, 0x00b4, 0x00b5, 0x00b6, 0x00b7,
    0x00b8, 0x00b9, 0x00ba, 0x00bb, 0x00bc, 0x00bd, 0x00be, 0x00bf,
    0x00c0, 0x00c1, 0x00c2, 0x00c3, 0x00c4, 0x00c5, 0x00c6, 0x00c7,
    0x00c8, 0x00c9, 0x00ca, 0x00cb, 0x00cc, 0x00cd, 0x00ce, 0x00cf,
    0x00d0, 0x00d1, 0x00d2, 0x00d3, 0x00d4, 0x00d5, 0x00d6, 0x00d7,
    0x00d8, 0x00d9, 0x00da, 0x00db, 0x00dc, 0x00dd, 0x00de, 0x00df,
    0x00e0, 0x00e1, 0x00e2, 0x00e3, 0x00e4, 0x00e5, 0x00e6, 0x00e7,
    0x00e8, 0x00e9, 0x00ea, 0x00eb, 0x00ec, 0x00ed, 0x00ee, 0x00ef,
    0x00f0, 0x00f1, 0x00f2, 0x00f3, 0x00f4, 0x00f5, 0x00f6, 0x00f7,
    0x00f8, 0x00f9, 0x00fa, 0x00fb, 0x00fc, 0x00fd, 0x00fe, 0x00ff,
};

const CodePage kLatin1("ISO-8859-1", nullptr);
const CodePage kLatin2("ISO-8859-2", kIso8859_2);
const CodePage kLatin9("ISO-8859-15", kIso8859_15);
const CodePage kWindows1250("CP1250", kCp1250);
const CodePage kWindows1252("CP1252", kCp1252);

struct Alias {
  const char* key;  // lower case, with no "-", "_" or blank
  const CodePage* code_page;
};

const Alias kAliases[] = {
    {"iso88591", &kLatin1},     {"latin1", &kLatin1},      {"l1", &kLatin1},
    {"iso885915", &kLatin9},    {"latin9", &kLatin9},      {"l9", &kLatin9},
    {"iso88592", &kLatin2},     {"latin2", &kLatin2},      {"l2", &kLatin2},
    {"cp1250", &kWindows1250},  {"windows1250", &kWindows1250},
    {"cp1252", &kWindows1252},  {"windows1252", &kWindows1252},
};

std::string alias_key(const std::string& name) {
  std::string key;
  for (char c : name) {
    if (c == '-' || c == '_' || c == ' ') continue;
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
  return key;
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
  if (b >= 0xc2 && b <= 0xdf) {
    n = 2; c = b & 0x1f; low = 0x80;
  } else if (b >= 0xe0 && b <= 0xef) {
    n = 3; c = b & 0x0f; low = 0x800;
  } else if (b >= 0xf0 && b <= 0xf4) {
    n = 4; c = b & 0x07; low = 0x10000;
  } else {
    return false;
  }
  if (i + n > text.size()) return false;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return false;
    c = (c << 6) | (byte(i + k) & 0x3f);
  }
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

bool CodePage::to_unicode(uint8_t byte, uint32_t* code) const {
  if (byte < 0x80 || !high_) {
    *code = byte;
    return true;
  }
  if (high_[byte - 0x80] == 0) return false;
  *code = high_[byte - 0x80];
  return true;
}

bool CodePage::from_unicode(uint32_t code, uint8_t* byte) const {
  if (code < 0x80 || (!high_ && code < 0x100)) {
    *byte = static_cast<uint8_t>(code);
    return true;
  }
  if (!high_) return false;
  for (int i = 0; i < 128; ++i) {
    if (high_[i] == code) {
      *byte = static_cast<uint8_t>(0x80 + i);
      return true;
    }
  }
  return false;
}

std::string built_in_code_pages() {
  std::string names;
  for (const CodePage* page : CodePage::all()) names += (names.empty() ? "" : ", ") + std::string(page->name());
  return names;
}

const CodePage* CodePage::find(const std::string& name) {
  const std::string key = alias_key(name);
  for (const Alias& alias : kAliases) {
    if (key == alias.key) return alias.code_page;
  }
  return nullptr;
}

const CodePage& CodePage::get(const std::string& name) {
  const CodePage* page = find(name);
  if (!page) throw CodePageError("code page " + name + " is not built in (built in: " + built_in_code_pages() + ")");
  return *page;
}

const std::vector<const CodePage*>& CodePage::all() {
  static const std::vector<const CodePage*> pages = {&kLatin1, &kLatin2, &kLatin9, &kWindows1250,
                                                     &kWindows1252};
  return pages;
}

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

std::string encode(const std::u32string& text, const CodePage& code_page, const std::string& where) {
  std::string out;
  for (char32_t c : text) {
    uint8_t byte;
    if (!code_page.from_unicode(c, &byte)) throw CodePageError(where + ": " + not_in(c, code_page));
    out += static_cast<char>(byte);
  }
  return out;
}

std::string utf8_to_code_page(const std::string& utf8, const CodePage& code_page, const std::string& where) {
  return encode(decode_utf8(utf8, where), code_page, where);
}

std::string messages_file_to_code_page(const std::string& bytes, const CodePage& code_page,
                                       const std::string& file_name) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  if (bytes.compare(0, 3, "\xef\xbb\xbf") == 0) i = 3;
  long line = 1, column = 1;
  const auto where = [&] { return file_name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": "; };
  while (i < bytes.size()) {
    uint32_t code;
    size_t length;
    if (!next_utf8(bytes, i, &code, &length))
      throw CodePageError(where() + "not UTF-8 (byte " + hex_byte(static_cast<uint8_t>(bytes[i])) + ")");
    uint8_t byte;
    if (!code_page.from_unicode(code, &byte)) throw CodePageError(where() + not_in(code, code_page));
    out += static_cast<char>(byte);
    i += length;
    if (code == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return out;
}

const char kDefaultSupportedFile[] = "/usr/share/i18n/SUPPORTED";

std::string supported_code_page(const std::string& locale, const std::string& supported_file) {
  std::vector<std::string> wanted = {locale};
  const size_t dot = locale.find('.');
  if (dot != std::string::npos) {
    const size_t at = locale.find('@', dot);
    wanted.push_back(locale.substr(0, dot) + (at == std::string::npos ? "" : locale.substr(at)));
  }
  std::ifstream in(supported_file, std::ios::binary);
  if (!in) return "";
  std::vector<std::pair<std::string, std::string>> entries;
  std::string line;
  while (std::getline(in, line) && entries.size() < 100000) {
    std::istringstream fields(line);
    std::string name, charset;
    if (fields >> name >> charset) entries.emplace_back(name, charset);
  }
  for (const std::string& name : wanted) {
    for (const auto& entry : entries) {
      if (entry.first == name && alias_key(entry.second) != "utf8") return entry.second;
    }
  }
  return "";
}

const CodePage& default_code_page(const std::string& locale, const std::string& supported_file,
                                  const std::vector<std::u32string>& texts) {
  const size_t dot = locale.find('.');
  if (dot != std::string::npos) {
    const std::string code_set = locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
    if (const CodePage* page = CodePage::find(code_set)) return *page;
  }
  const std::string listed = supported_code_page(locale, supported_file);
  if (!listed.empty()) {
    if (const CodePage* page = CodePage::find(listed)) return *page;
    throw CodePageError("locale " + locale + ": its code page " + listed +
                        " is not built in; give --encoding (built in: " + built_in_code_pages() + ")");
  }
  for (const CodePage* page : CodePage::all()) {
    bool holds = true;
    for (const std::u32string& text : texts) {
      for (char32_t c : text) {
        uint8_t byte;
        if (!page->from_unicode(c, &byte)) holds = false;
      }
    }
    if (holds) return *page;
  }
  throw CodePageError("locale " + locale + ": no built-in code page holds its names; give --encoding (built in: " +
                      built_in_code_pages() + ")");
}

}  // namespace kvcli
