// The messages-file writer: its output read back by the host's messages
// reader and loaded by the real module, the bundled data written again
// message for message, its refusals, and the abbreviation ending and small
// words it is given.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "contract/work_area.h"
#include "cli/common/codepage.h"
#include "cli/authoring/locale_source.h"
#include "cli/authoring/locale_choices.h"
#include "cli/authoring/messages_writer.h"
#include "host/host.h"
#include "host/module_on_host.h"
#include "tests/support/fatal_jump.h"
#include "tests/support/language_fixture.h"

namespace {

using kvcli::LanguageData;
using kvcli::MessagesWriterError;

// Starts with one empty piece and opens another at each separator, so n separators give n + 1
// pieces and empty ones are kept: "!a!b" split at "!" gives "", "a" and "b". An empty text gives
// one empty piece, not none.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == separator) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// A language of the bundled data, taken apart into the writer's inputs.
LanguageData from_messages(const kvhost::MessageTable& table, int language) {
  const auto text = [&](int i) { return table.at(kvtest::Language::number(language, i)); };
  LanguageData l;
  l.language = language;
  l.title = language == 13 ? "Hungarian" : "English";
  // Messages 0 to 11 of a language are its rows. Reading stops at the end of the text or at
  // anything that is not a number, so a row keeps however many numbers it has.
  for (int r = 0; r < 12; ++r) {
    std::istringstream numbers(text(r));
    int v;
    while (numbers >> v) l.rows[r].push_back(v);
  }
  // One blank parts two names. Because split keeps empty pieces, a doubled blank would push the
  // later names one place on.
  const std::vector<std::string> months = split(text(kv::kFirstNameMessage), ' ');
  const std::vector<std::string> abbrevs = split(text(kv::kFirstNameMessage + 1), ' ');
  const std::vector<std::string> days = split(text(kv::kFirstNameMessage + 2), ' ');
  const std::vector<std::string> abdays = split(text(kv::kFirstNameMessage + 3), ' ');
  // The word message begins with "!", so its seven words come out as eight pieces with an empty
  // one in front; that is why piece i + 1 is word i below.
  const std::vector<std::string> words = split(text(kv::kWordMessage), '!');
  EXPECT_EQ(months.size(), 12u);
  EXPECT_EQ(words.size(), 8u);
  for (int i = 0; i < 12; ++i) {
    l.months[i] = months.at(i);
    l.month_abbrevs[i] = abbrevs.at(i);
  }
  for (int i = 0; i < 7; ++i) {
    l.weekdays[i] = days.at(i);
    l.weekday_abbrevs[i] = abdays.at(i);
    l.words[i] = words.at(i + 1);
  }
  return l;
}

kvhost::MessageTable bundled() {
  kvhost::MessageTable table;
  std::string error;
  EXPECT_TRUE(kvhost::load_messages_file(std::string(KV_SOURCE_ROOT) + "/data/languages.msg", &table, &error))
      << error;
  return table;
}

kvhost::MessageTable parsed(const std::string& file) {
  kvhost::MessageTable table;
  std::string error;
  EXPECT_TRUE(kvhost::parse_messages(file, "written.msg", &table, &error)) << error;
  return table;
}

TEST(MessagesWriter, WritesTheBundledDataAgain) {
  const kvhost::MessageTable original = bundled();
  // Goes from table to LanguageData to file text and back to a table. Comparing whole tables means
  // a message added or left out fails as surely as one whose text changed.
  const std::string file = kvcli::write_messages_file({from_messages(original, 13), from_messages(original, 0)},
                                                      kvcli::CodePage::get("ISO-8859-2"), "the bundled data");
  EXPECT_EQ(parsed(file), original);
  EXPECT_NE(file.find("# Language 13: Hungarian\n"), std::string::npos);
  EXPECT_NE(file.find("# Encoding: ISO-8859-2,"), std::string::npos);
  // 264 is language 13's row 4, as its numbers start at 260. The routine, the widths and the
  // default are numbers 0, 1, 3 and 5 of the row, and the seven settings are numbers 8 to 14.
  EXPECT_NE(file.find("# row 4, HUNDFWKX: routine 4 (weekday and word date), widths 3..40, default 31;\n"
                      "#   then year_mode 0, abbrev_width 3, weekday_width 9,\n"
                      "#   short_width 19, medium_width 21, wide_width 27, long_width 31\n264:"),
            std::string::npos);
  // No line but a comment or a message, no trailing blank but in the word message.
  for (const std::string& line : split(file, '\n')) {
    if (line.empty() || line[0] == '#') continue;
    EXPECT_NE(line.find(':'), std::string::npos) << line;
  }
}

TEST(MessagesWriter, TheModuleLoadsWhatItWrites) {
  LanguageData l = from_messages(bundled(), 13);
  l.language = 13;
  l.months[4] = "m\xe1jus";
  l.words[1] = "x y";  // a small word with a blank
  l.words[6] = "-";
  // Number 10 of row 3 is the third of the five settings that follow the first eight numbers:
  // month_width, checked as 11 at the end.
  l.rows[3][10] = 11;
  const std::string file = kvcli::write_messages_file({l}, kvcli::CodePage::get("ISO-8859-2"), "a test");
  kvhost::ModuleOnHost m;
  std::string error;
  ASSERT_TRUE(m.open("", &error)) << error;
  kvhost::Host& host = m.host();
  host.set_messages(parsed(file));
  host.activate();
  // A fatal exit ends the test with a jump.
  host.set_fatal_handler(kvtest::jump_out_of_fatal);
  // The builtin returns 0 when it marks the spot and another value when the fatal handler jumps
  // back to it. It has to run before ask_catalogue, the call that may end in that handler.
  if (__builtin_setjmp(kvtest::g_fatal_jump) != 0) FAIL() << "the module ended in host_fatal";
  ASSERT_TRUE(m.ask_catalogue(&error)) << error;  // the catalogue call loads the language
  for (int32_t number : host.message_requests()) EXPECT_EQ(host.messages().count(number), 1u) << number;
  const kv::WorkArea* area = kvhost::work_area(host);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->loaded_language, 13);
  // A name is stored as a length byte followed by its bytes, so the string is built from the
  // length and does not look for a zero byte.
  const auto name = [&](int k) {
    const uint8_t* p = area->name_index[k];
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
  };
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(name(kv::kNameMonth + i), l.months[i]);
    // kNameMonthAbbrev lies one entry before the first abbreviation, so that a month number from 1
    // to 12 can be added to it; i counts from 0, hence the 1.
    EXPECT_EQ(name(kv::kNameMonthAbbrev + 1 + i), l.month_abbrevs[i]);
  }
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(name(kv::kNameWeekday + i), l.weekdays[i]);
    EXPECT_EQ(name(kv::kNameWeekdayAbbrev + i), l.weekday_abbrevs[i]);
    EXPECT_EQ(name(kv::kNameCount - 7 + i), l.words[i]);
  }
  // The WorkArea keeps eight numbers a row; what rows 3 and 4 hold beyond them goes into
  // word_settings and week_settings, so number 14 of row 4 is long_width.
  for (int r = 0; r < 12; ++r)
    for (int i = 0; i < 8; ++i) EXPECT_EQ(area->parameters[r][i], l.rows[r][i]) << r << " " << i;
  EXPECT_EQ(area->word_settings.month_width, 11);
  EXPECT_EQ(area->week_settings.long_width, l.rows[4][14]);
}

TEST(MessagesWriter, Refusals) {
  const LanguageData good = from_messages(bundled(), 0);
  // A case makes one change to a good language and gives the full text of the refusal. The text
  // counts names from 1, so months[2] is month name 3, but small words by their entry in the name
  // index, where they start at 38, so words[1] is small word 39. Twelve months of 40 bytes take 12
  // * 41 = 492 of the 500 bytes by themselves. Row 2 takes 8 numbers and row 3 takes 13, so 9 is
  // one too many and 12 one too few.
  struct Case {
    void (*change)(LanguageData&);
    const char* expected;
  } cases[] = {
      {[](LanguageData& l) { l.months[2] = "Ma rch"; }, "language 0: month name 3 \"Ma rch\" holds a blank, a line end or a zero byte"},
      {[](LanguageData& l) { l.weekday_abbrevs[6] = ""; }, "language 0: weekday abbreviation 7 is empty"},
      {[](LanguageData& l) { l.month_abbrevs[0] = std::string("J\0n", 3); }, "language 0: month abbreviation 1 \"J\\0n\" holds a blank, a line end or a zero byte"},
      {[](LanguageData& l) { l.weekdays[0] = "Mon\nday"; }, "language 0: weekday name 1 \"Mon\\nday\" holds a blank, a line end or a zero byte"},
      {[](LanguageData& l) { l.words[1] = "a!b"; }, "language 0: small word 39 holds \"!\", a line end or a zero byte"},
      {[](LanguageData& l) { l.months[0] = std::string(256, 'x'); }, "language 0: month name 1 is longer than 255 bytes"},
      {[](LanguageData& l) { for (auto& m : l.months) m = std::string(40, 'x'); }, "language 0: the names take 638 bytes of the name text, the module holds 500"},
      {[](LanguageData& l) { l.rows[2].push_back(1); }, "language 0: row 2 holds 9 numbers"},
      {[](LanguageData& l) { l.rows[3].resize(12); }, "language 0: row 3 holds 12 numbers"},
      {[](LanguageData& l) { l.rows[5][1] = -1; }, "language 0: row 5: -1 is not a number from 0 to 32767"},
      {[](LanguageData& l) { l.rows[7][3] = 40000; }, "language 0: row 7: 40000 is not a number from 0 to 32767"},
  };
  for (const Case& c : cases) {
    LanguageData l = good;
    c.change(l);
    // Stays as it is when the writer accepts the language, and then fails the comparison with the
    // expected text.
    std::string error = "(no error)";
    try {
      kvcli::write_messages_file({l}, kvcli::CodePage::get("ISO-8859-1"), "a test");
    } catch (const MessagesWriterError& e) {
      error = e.what();
    }
    if (c.expected) EXPECT_EQ(error, c.expected);
    else EXPECT_NE(error, "(no error)");
  }
  // Exactly at the limit: 499 bytes of names and one for the last zero byte.
  LanguageData full = good;
  size_t used = 0;
  for (const auto* group : {full.months, full.month_abbrevs}) for (int i = 0; i < 12; ++i) used += group[i].size() + 1;
  for (const auto* group : {full.weekdays, full.weekday_abbrevs}) for (int i = 0; i < 7; ++i) used += group[i].size() + 1;
  for (const auto& w : full.words) used += w.size() + 1;
  // Two words share the filling because one name may not pass 255 bytes. With words 3 and 5 empty
  // before, the sum is used + 200 + (500 - 1 - used - 200) = 499; for used = 140 word 5 gets 159
  // bytes. One byte more must then be refused.
  full.words[3] = std::string(200, 'w');
  full.words[5] = std::string(kv::kNameTextSize - 1 - used - 200, 'w');
  EXPECT_NO_THROW(kvcli::write_messages_file({full}, kvcli::CodePage::get("ISO-8859-1"), "a test"));
  full.words[5] += "w";
  EXPECT_THROW(kvcli::write_messages_file({full}, kvcli::CodePage::get("ISO-8859-1"), "a test"), MessagesWriterError);
  EXPECT_THROW(kvcli::write_messages_file({good, good}, kvcli::CodePage::get("ISO-8859-1"), "a test"), MessagesWriterError);
}

// The names' part of the writer's refusals, without the rows.
TEST(MessagesWriter, NameChecksAlone) {
  LanguageData l = from_messages(bundled(), 0);
  for (auto& row : l.rows) row.clear();  // rows the writer would refuse
  EXPECT_NO_THROW(kvcli::check_language_names(l));
  l.months[4] = "M y";
  EXPECT_THROW(kvcli::check_language_names(l), MessagesWriterError);
}

TEST(MessagesWriter, SmallWords) {
  // Three formats of a locale and the text expected after the year. That text is what stands
  // between %Y and a month name, %b or %B, in a format; "%Y-%m-%d" yields none, and one blank is
  // the answer when no format does.
  struct Case {
    const char* long_date;
    const char* date_time;
    const char* date;
    std::u32string after_year;
  } cases[] = {
      {"%Y. %b. %-e., %A", "", "%Y-%m-%d", U". "},  // Hungarian
      {"%a %-d. %b %H:%M:%S %Z %Y", "%a %d %b %Y %T %Z", "%d.%m.%Y", U" "},  // German
      {"%Y-%m-%d", "%Y. %B %e.", "", U". "},         // the first with a month after the year
      {"%Y%b", "", "", U" "},                         // nothing between
      {"%Y year of %B", "", "", U" "},                // too long a text
      {"%Y!%b", "", "", U" "},                        // a "!" would split the word message
      {"", "", "", U" "},
  };
  for (const Case& c : cases) {
    kvcli::LocaleNames names;
    names.long_date_format = kvcli::decode_utf8(c.long_date, "t");
    names.date_time_format = kvcli::decode_utf8(c.date_time, "t");
    names.date_format = kvcli::decode_utf8(c.date, "t");
    std::u32string words[7];
    kvcli::default_small_words(names, words);
    EXPECT_EQ(words[1], c.after_year) << c.long_date;
    // Words 1 and 4 both take the text after the year; the other five are the same in each case
    // here.
    EXPECT_EQ(words[4], c.after_year) << c.long_date;
    EXPECT_EQ(words[0], U"");
    EXPECT_EQ(words[2], U"  ");
    EXPECT_EQ(words[3], U"");
    EXPECT_EQ(words[5], U"");
    EXPECT_EQ(words[6], U".");
  }
}

}  // namespace

namespace {

const std::string kFixtures = std::string(KV_SOURCE_ROOT) + "/tests/data/locales";

TEST(MessagesWriter, LocaleNamesInTheCodePage) {
  const kvcli::LocaleNames names = kvcli::read_locale_names("tc_TC@var", kFixtures);
  LanguageData l;
  kvcli::set_locale_names(names, kvcli::CodePage::get("latin1"), "tc_TC@var", &l);
  EXPECT_EQ(l.months[2], "mA");
  EXPECT_EQ(l.month_abbrevs[2], "m\xe1r");  // as the locale has them
  EXPECT_EQ(l.month_abbrevs[11], "d\"c");
  EXPECT_EQ(l.weekdays[0], "monday");
  EXPECT_EQ(l.weekday_abbrevs[6], "S\xd6");
  EXPECT_EQ(l.words[1], ". ");  // d_t_fmt "%Y. %b. %e."
  EXPECT_EQ(l.words[2], "  ");
  EXPECT_EQ(l.words[6], ".");
  // tb_TB's December holds a character no single-byte code page has.
  std::string error = "(no error)";
  try {
    kvcli::set_locale_names(kvcli::read_locale_names("tb_TB", kFixtures), kvcli::CodePage::get("latin2"), "tb_TB", &l);
  } catch (const kvcli::CodePageError& e) {
    error = e.what();
  }
  // The literal is broken after \x80 because a hex escape takes in as many hex digits as follow,
  // and the c and e of "cember" are such digits. The alias latin2 comes back in the text as
  // ISO-8859-2, and the four bytes are U+1F600 in UTF-8.
  EXPECT_EQ(error, "locale tb_TB, month name 12 \"d\xf0\x9f\x98\x80" "cember\": U+1F600 \"\xf0\x9f\x98\x80\" is not in ISO-8859-2");
}

}  // namespace

namespace {

// glibc's hu_HU gives the bundled Hungarian names and small words; the
// abbreviations with the stops its dates write ("%b.", locale_choices.h),
// but for September's: glibc's "szept" against the bundled "szep.", which
// the bundled data shorten to fit the widths the module fixes.
TEST(MessagesWriter, GlibcHungarianMatchesTheBundledData) {
  if (!std::ifstream(std::string(kvcli::kDefaultLocalesDir) + "/hu_HU").good())
    GTEST_SKIP() << "no glibc locale sources on this machine";
  const LanguageData bundled13 = from_messages(bundled(), 13);
  LanguageData l = bundled13;
  kvcli::LocaleNames names = kvcli::read_locale_names("hu_HU");
  bool added[12];
  // Has to come before set_locale_names, which takes the abbreviations as they stand in names,
  // with the stops already added.
  kvcli::mark_abbreviations(&names, names, added);
  kvcli::set_locale_names(names, kvcli::CodePage::get("ISO-8859-2"), "hu_HU", &l);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(l.months[i], bundled13.months[i]) << i;
    EXPECT_EQ(l.month_abbrevs[i], i == 8 ? "szept." : bundled13.month_abbrevs[i]) << i;
  }
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(l.weekdays[i], bundled13.weekdays[i]) << i;
    EXPECT_EQ(l.weekday_abbrevs[i], bundled13.weekday_abbrevs[i]) << i;
    EXPECT_EQ(l.words[i], bundled13.words[i]) << i;
  }
}

}  // namespace
