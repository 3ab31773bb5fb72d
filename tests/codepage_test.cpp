// The built-in code pages: names, both directions, the conversion of texts
// and of whole messages files, and the default code page of a locale.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>
#include <string>

#include "cli/common/codepage.h"
#include "host/host.h"

#ifndef _WIN32
#include <iconv.h>
#endif

namespace {

using kvcli::CodePage;
using kvcli::CodePageError;

std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const CodePageError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(CodePage, NamesAndAliases) {
  struct Case {
    const char* name;
    const char* canonical;
  } cases[] = {
      {"ISO-8859-1", "ISO-8859-1"}, {"latin1", "ISO-8859-1"},     {"ISO8859-1", "ISO-8859-1"},
      {"iso_8859-1", "ISO-8859-1"}, {"iso88591", "ISO-8859-1"},   {"ISO-8859-2", "ISO-8859-2"},
      {"Latin2", "ISO-8859-2"},     {"iso8859-2", "ISO-8859-2"},  {"L2", "ISO-8859-2"},
      {"ISO-8859-15", "ISO-8859-15"}, {"latin9", "ISO-8859-15"},  {"windows-1250", "CP1250"},
      {"CP1250", "CP1250"},         {"Windows-1252", "CP1252"},   {"cp1252", "CP1252"},
      {"koi8u", "KOI8-U"},          {"cyrillic", "ISO-8859-5"},   {"sjis", "SHIFT_JIS"},
      {"cp932", "WINDOWS-31J"},     {"big5", "BIG5"},             {"ISO_8859-9:1989", "ISO-8859-9"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(CodePage::find(c.name), nullptr) << c.name;
    EXPECT_STREQ(CodePage::find(c.name)->name(), c.canonical) << c.name;
  }
  for (const char* unknown : {"UTF-8", "GB18030", "EUC-JP", "IBM037", "latin", "", "cp125"})
    EXPECT_EQ(CodePage::find(unknown), nullptr) << unknown;
  // A charmap the host cannot hold is named with the reason.
  EXPECT_EQ(error_of([] { CodePage::get("utf8"); }),
            "code page utf8: takes up to 6 bytes a character; the host's text is single- or double-byte");
  EXPECT_EQ(error_of([] { CodePage::get("EUC-JP"); }),
            "code page EUC-JP: takes up to 3 bytes a character; the host's text is single- or double-byte");
  EXPECT_EQ(error_of([] { CodePage::get("EBCDIC-US"); }),
            "code page EBCDIC-US: has U+008E at the byte of ASCII's line feed (0x0A), which messages files "
            "and the module's text need");
  EXPECT_EQ(CodePage::refusal("ISO-8859-2"), "");
  EXPECT_NE(error_of([] { CodePage::get("nonesuch"); }).find("no code page nonesuch ("), std::string::npos);
}

// Every code page of one or two bytes glibc has for the locales it lists.
TEST(CodePage, TheLocalesCodePagesAreThere) {
  for (const char* name : {"ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-5", "ISO-8859-6", "ISO-8859-7",
                           "ISO-8859-8", "ISO-8859-9", "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "KOI8-R",
                           "KOI8-U", "KOI8-T", "CP1251", "CP1255", "ARMSCII-8", "GEORGIAN-PS", "PT154",
                           "RK1048", "TIS-620", "TCVN5712-1", "BIG5", "BIG5-HKSCS", "GBK", "GB2312", "EUC-KR"}) {
    EXPECT_NE(CodePage::find(name), nullptr) << name;
  }
  for (const char* name : {"BIG5", "BIG5-HKSCS", "GBK", "GB2312", "EUC-KR", "SHIFT_JIS", "CP949", "JOHAB"})
    EXPECT_TRUE(CodePage::get(name).double_byte()) << name;
  // A letter and a combining accent as two bytes leave a code page single-byte.
  EXPECT_FALSE(CodePage::get("TCVN5712-1").double_byte());
  EXPECT_FALSE(CodePage::get("ISO-8859-2").double_byte());
}

TEST(CodePage, BothDirectionsAgree) {
  for (const CodePage* page : CodePage::all()) {
    for (int b = 0; b < 256; ++b) {
      uint32_t code;
      if (!page->to_unicode(static_cast<uint8_t>(b), &code)) continue;
      // A code point two bytes share is written with the first of them.
      uint8_t back;
      ASSERT_TRUE(page->from_unicode(code, &back)) << page->name() << " byte " << b;
      uint32_t again;
      ASSERT_TRUE(page->to_unicode(back, &again));
      EXPECT_EQ(again, code) << page->name();
    }
  }
  // Two-byte characters and glyphs of several code points, both ways.
  struct Case {
    const char* page;
    std::u32string text;
    std::string bytes;
  } cases[] = {
      {"BIG5", U"\u4e00a", "\xa4\x40" "a"},
      {"SHIFT_JIS", U"\u65e5\u672c", "\x93\xfa\x96\x7b"},
      {"GBK", U"\u4e2d", "\xd6\xd0"},
      {"TCVN5712-1", U"\u0106", "C\xb3"},
      {"TSCII", U"\u0b9c\u0bc1", "\x83\xa4"},
  };
  for (const Case& c : cases) {
    const CodePage& page = CodePage::get(c.page);
    EXPECT_EQ(kvcli::encode(c.text, page, "t"), c.bytes) << c.page;
    const std::string utf8 = kvcli::code_page_to_utf8(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                                       c.bytes.size(), page);
    EXPECT_EQ(utf8, kvcli::to_utf8(c.text)) << c.page;
  }
  // A lead byte without its trail byte, an undefined byte: U+FFFD.
  EXPECT_EQ(kvcli::code_page_to_utf8(reinterpret_cast<const uint8_t*>("a\xa4"), 2, CodePage::get("BIG5")),
            "a\xef\xbf\xbd");
}

// The lower-case tables: Unicode's simple lower case within the code page,
// no locale's rule; the identity for double-byte text. ISO-8859-2's is the
// replacement host's own table, byte for byte.
TEST(CodePage, LowerCaseTables) {
  kvhost::Host host;
  const uint8_t* host_table = host.context()->char_mapping;
  const uint8_t* latin2 = CodePage::get("ISO-8859-2").lower_case();
  for (int b = 0; b < 256; ++b) EXPECT_EQ(latin2[b], host_table[b]) << "byte " << b;
  struct Case {
    const char* page;
    int byte, lower;
  } cases[] = {
      {"ISO-8859-5", 0xb2, 0xd2},   // В в
      {"ISO-8859-5", 0xd2, 0xd2},
      {"KOI8-U", 0xf7, 0xd7},       // В в
      {"ISO-8859-7", 0xc1, 0xe1},   // Α α
      {"ISO-8859-9", 'I', 'i'},     // no dotless i: Unicode's own rule
      {"ISO-8859-9", 0xdd, 'i'},    // İ
      {"ISO-8859-1", 0xdf, 0xdf},   // ß has no one-letter capital
      {"ISO-8859-1", 0xd7, 0xd7},   // ×
      {"CP1252", 0x8a, 0x9a},       // Š š
      {"BIG5", 'A', 'A'},           // trail bytes include A to Z
      {"SHIFT_JIS", 0x82, 0x82},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CodePage::get(c.page).lower_case()[c.byte], c.lower) << c.page << " byte " << c.byte;
  for (const CodePage* page : CodePage::all()) {
    if (!page->double_byte()) continue;
    for (int b = 0; b < 256; ++b) EXPECT_EQ(page->lower_case()[b], b) << page->name();
  }
}

TEST(CodePage, KnownCharacters) {
  struct Case {
    const char* page;
    uint32_t code;
    int byte;  // -1: not in the code page
  } cases[] = {
      {"ISO-8859-2", 0x0151, 0xf5},  {"ISO-8859-2", 0x0171, 0xfb}, {"ISO-8859-2", 0x00e4, 0xe4},
      {"ISO-8859-2", 0x00e0, -1},    {"ISO-8859-1", 0x00e4, 0xe4}, {"ISO-8859-1", 0x0151, -1},
      {"ISO-8859-1", 0x20ac, -1},    {"ISO-8859-15", 0x20ac, 0xa4}, {"ISO-8859-15", 0x00a4, -1},
      {"CP1252", 0x20ac, 0x80},      {"CP1252", 0x0153, 0x9c},     {"CP1252", 0x0081, -1},
      {"CP1250", 0x0151, 0xf5},      {"CP1250", 0x0160, 0x8a},     {"CP1250", 0x0104, 0xa5},
      {"CP1250", 0x00e0, -1},
  };
  for (const Case& c : cases) {
    uint8_t byte = 0;
    const bool found = CodePage::get(c.page).from_unicode(c.code, &byte);
    EXPECT_EQ(found ? byte : -1, c.byte) << c.page << " " << std::hex << c.code;
  }
}

#ifndef _WIN32
// The tables against the C library's converters for the code pages of the
// locales glibc lists: every single byte the same; every two-byte
// character of the tables the same (the converters know a few more).
TEST(CodePage, TablesMatchIconv) {
  for (const char* name : {"ISO-8859-1", "ISO-8859-2", "ISO-8859-5", "ISO-8859-7", "ISO-8859-9", "ISO-8859-13",
                           "ISO-8859-15", "KOI8-R", "KOI8-U", "CP1250", "CP1251", "CP1252", "CP1255", "PT154",
                           "TIS-620", "BIG5", "GBK", "EUC-KR"}) {
    const CodePage& page = CodePage::get(name);
    iconv_t cd = iconv_open("UTF-32LE", page.name());
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << name;
    for (int v = 0; v < 65536; ++v) {
      const bool two = v >= 256;
      if (two && !page.double_byte()) break;
      uint8_t bytes[2] = {static_cast<uint8_t>(two ? v >> 8 : v), static_cast<uint8_t>(v)};
      uint32_t lead;
      if (two && page.to_unicode(bytes[0], &lead)) continue;  // no lead byte
      std::u32string ours;
      size_t taken = 0;
      const bool defined = page.decode(two ? bytes : bytes + 1, two ? 2 : 1, &ours, &taken);
      char* in_p = reinterpret_cast<char*>(two ? bytes : bytes + 1);
      size_t in_left = two ? 2 : 1;
      uint32_t out[4] = {};
      char* out_p = reinterpret_cast<char*>(out);
      size_t out_left = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // The end of the input flushes a character a converter holds back
      // for a combining mark that may follow (CP1255).
      const bool converted = iconv(cd, &in_p, &in_left, &out_p, &out_left) != static_cast<size_t>(-1) &&
                             iconv(cd, nullptr, nullptr, &out_p, &out_left) != static_cast<size_t>(-1);
      if (!two) {
        EXPECT_EQ(defined, converted) << name << " byte " << v;
      }
      if (defined) {
        ASSERT_TRUE(converted) << name << " " << v;
        EXPECT_EQ(ours.size(), (sizeof out - out_left) / 4) << name << " " << v;
        EXPECT_EQ(static_cast<uint32_t>(ours[0]), out[0]) << name << " " << v;
      }
    }
    iconv_close(cd);
  }
}
#endif

TEST(CodePage, TextConversion) {
  const CodePage& latin2 = CodePage::get("latin2");
  EXPECT_EQ(kvcli::utf8_to_code_page("cs\xc3\xbct\xc3\xb6rt\xc3\xb6k", latin2, "x"), "cs\xfct\xf6rt\xf6k");
  EXPECT_EQ(kvcli::encode(U"h\u00e9tf\u0151", latin2, "x"), "h\xe9tf\xf5");
  EXPECT_EQ(error_of([&] { kvcli::encode(U"h\u00e9tf\u0151", CodePage::get("latin1"), "weekday 1"); }),
            "weekday 1: U+0151 \"\xc5\x91\" is not in ISO-8859-1");
  EXPECT_EQ(error_of([&] { kvcli::utf8_to_code_page("ab\xc3", latin2, "name"); }),
            "name: not UTF-8 at byte 3 (0xC3)");
  // Overlong forms and surrogates are not UTF-8.
  EXPECT_EQ(error_of([&] { kvcli::decode_utf8("\xc0\xaf", "t"); }), "t: not UTF-8 at byte 1 (0xC0)");
  EXPECT_EQ(error_of([&] { kvcli::decode_utf8("\xed\xa0\x80", "t"); }), "t: not UTF-8 at byte 1 (0xED)");
  EXPECT_EQ(kvcli::describe_character(0x1f600), "U+1F600 \"\xf0\x9f\x98\x80\"");
  EXPECT_EQ(kvcli::describe_character(0x09), "U+0009");
}

TEST(CodePage, MessagesFileAsItIsRead) {
  const CodePage& latin2 = CodePage::get("ISO-8859-2");
  const std::string file = "\xef\xbb\xbf# a comment\r\n274:h\xc3\xa9tf\xc5\x91 kedd\n275:h k\n";
  EXPECT_EQ(kvcli::messages_file_to_code_page(file, latin2, "de.msg"),
            "# a comment\r\n274:h\xe9tf\xf5 kedd\n275:h k\n");
  // Line and column (in characters) of the character the code page lacks.
  EXPECT_EQ(error_of([&] {
              kvcli::messages_file_to_code_page("# ok\n274:h\xc3\xa9tf\xc5\x91 kedd\n", CodePage::get("CP1252"), "de.msg");
            }),
            "de.msg:2:9: U+0151 \"\xc5\x91\" is not in CP1252");
  // A file in a single-byte code page given as UTF-8.
  EXPECT_EQ(error_of([&] { kvcli::messages_file_to_code_page("272:j\xfan\n", latin2, "hu.msg"); }),
            "hu.msg:1:6: not UTF-8 (byte 0xFA)");
  // A byte-order mark anywhere but at the start is a character like another.
  EXPECT_EQ(error_of([&] { kvcli::messages_file_to_code_page("1:a\n\xef\xbb\xbf", latin2, "f"); }),
            "f:2:1: U+FEFF \"\xef\xbb\xbf\" is not in ISO-8859-2");
}

TEST(CodePage, DefaultForALocale) {
  const std::string supported = std::string(KV_SOURCE_ROOT) + "/tests/data/locales/SUPPORTED";
  struct Case {
    const char* locale;
    std::vector<std::u32string> texts;
    const char* expected;
  } cases[] = {
      {"hu_HU", {}, "ISO-8859-2"},
      {"hu_HU.UTF-8", {}, "ISO-8859-2"},       // the UTF-8 entry is passed over
      {"de_DE", {}, "ISO-8859-1"},
      {"de_DE@euro", {}, "ISO-8859-15"},
      {"de_DE.CP1252", {}, "CP1252"},          // the code set of the name
      {"xx_UTF8", {U"abc"}, "ISO-8859-1"},      // only UTF-8 listed: the first that holds the names
      {"xx_UTF8", {U"h\u00e9tf\u0151"}, "ISO-8859-2"},
      {"yy_NONE", {U"\u20ac"}, "ISO-8859-15"},   // not listed at all
  };
  for (const Case& c : cases)
    EXPECT_STREQ(kvcli::default_code_page(c.locale, supported, c.texts).name(), c.expected) << c.locale;
  EXPECT_STREQ(kvcli::default_code_page("ru_RU", supported, {}).name(), "ISO-8859-5");
  // Names no Western code page holds: the first the list gives a locale.
  EXPECT_STREQ(kvcli::default_code_page("xx_UTF8", supported, {U"\u0436"}).name(), "ISO-8859-5");
  EXPECT_EQ(error_of([&] { kvcli::default_code_page("xx_UTF8", supported, {U"\u0436\u05d0"}); }),
            "locale xx_UTF8: no code page holds its names; give --encoding");
  // A missing list: the names decide.
  EXPECT_STREQ(kvcli::default_code_page("hu_HU", supported + ".missing", {U"\u0151"}).name(), "ISO-8859-2");
}

TEST(CodePage, GlibcSupportedList) {
  if (!std::ifstream(kvcli::kDefaultSupportedFile).good()) GTEST_SKIP() << "no " << kvcli::kDefaultSupportedFile;
  struct Case {
    const char* locale;
    const char* expected;
  } cases[] = {{"hu_HU", "ISO-8859-2"}, {"de_DE", "ISO-8859-1"}, {"fr_FR", "ISO-8859-1"},
               {"en_US", "ISO-8859-1"}, {"de_DE@euro", "ISO-8859-15"}};
  for (const Case& c : cases)
    EXPECT_EQ(kvcli::supported_code_page(c.locale, kvcli::kDefaultSupportedFile), c.expected) << c.locale;
}

}  // namespace
