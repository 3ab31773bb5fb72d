// The built-in code pages: names, both directions, the conversion of texts
// and of whole messages files, and the default code page of a locale.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>
#include <string>

#include "cli/common/codepage.h"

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
  };
  for (const Case& c : cases) {
    ASSERT_NE(CodePage::find(c.name), nullptr) << c.name;
    EXPECT_STREQ(CodePage::find(c.name)->name(), c.canonical) << c.name;
  }
  for (const char* unknown : {"UTF-8", "ISO-8859-5", "latin", "", "cp125"}) EXPECT_EQ(CodePage::find(unknown), nullptr) << unknown;
  EXPECT_EQ(error_of([] { CodePage::get("KOI8-R"); }),
            "code page KOI8-R is not built in (built in: ISO-8859-1, ISO-8859-2, ISO-8859-15, CP1250, CP1252)");
}

TEST(CodePage, BothDirectionsAgree) {
  for (const CodePage* page : CodePage::all()) {
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
      uint32_t code;
      if (!page->to_unicode(static_cast<uint8_t>(b), &code)) continue;
      ++defined;
      uint8_t back;
      ASSERT_TRUE(page->from_unicode(code, &back)) << page->name() << " byte " << b;
      EXPECT_EQ(back, b) << page->name();
    }
    const bool windows = std::string(page->name()).compare(0, 2, "CP") == 0;
    EXPECT_EQ(defined, windows ? 256 - 5 : 256) << page->name();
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
// The tables against the C library's converters, byte for byte.
TEST(CodePage, TablesMatchIconv) {
  for (const CodePage* page : CodePage::all()) {
    iconv_t cd = iconv_open("UTF-32LE", page->name());
    if (cd == reinterpret_cast<iconv_t>(-1)) continue;
    for (int b = 0; b < 256; ++b) {
      char in = static_cast<char>(b);
      char* in_p = &in;
      size_t in_left = 1;
      uint32_t out = 0;
      char* out_p = reinterpret_cast<char*>(&out);
      size_t out_left = 4;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      const bool converted = iconv(cd, &in_p, &in_left, &out_p, &out_left) != static_cast<size_t>(-1);
      uint32_t code = 0;
      const bool defined = page->to_unicode(static_cast<uint8_t>(b), &code);
      EXPECT_EQ(defined, converted) << page->name() << " byte " << b;
      if (defined && converted) {
        EXPECT_EQ(code, out) << page->name() << " byte " << b;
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
  EXPECT_EQ(error_of([&] { kvcli::default_code_page("ru_RU", supported, {}); }),
            "locale ru_RU: its code page ISO-8859-5 is not built in; give --encoding (built in: ISO-8859-1, "
            "ISO-8859-2, ISO-8859-15, CP1250, CP1252)");
  EXPECT_EQ(error_of([&] { kvcli::default_code_page("xx_UTF8", supported, {U"\u0436"}); }),
            "locale xx_UTF8: no built-in code page holds its names; give --encoding (built in: ISO-8859-1, "
            "ISO-8859-2, ISO-8859-15, CP1250, CP1252)");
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
