// The module through its real load path: the built library loaded by the
// replacement host, mcn_main, the handler's set-up, the language loader and
// the catalogue, checked in the host's records and the module's WorkArea.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "contract/formats.h"
#include "host/host.h"
#include "host/module.h"
#include "tests/support/language_fixture.h"
#include "host/calendar.h"
#include "host/module_on_host.h"
#include "contract/date_range.h"
#include "layouts/tool_steps.h"
#include "contract/work_area.h"
#include "tests/support/fatal_jump.h"

namespace {

using kvtest::g_fatal_jump;
using kvtest::jump_out_of_fatal;
using kvtest::Language;
using kvtest::sample_language;

// Holds one host, the loaded module and two sample languages. A test first changes the languages,
// the flags or drop_, then calls start(), which builds the message table from them; a later change
// to them reaches the host only with another start(). The WorkArea is made by the first handler
// call, so area(), name() and row() are for use after it.
class ModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(module_.load(kvhost::default_module_path(), &error)) << error;
    // The prefix begins the sample names, hm01 or em01, which tells a test which language was
    // loaded.
    lang13_ = sample_language("h");
    lang0_ = sample_language("e", 9);
  }

  // Puts the languages into the host and starts the module.
  void start() {
    kvhost::MessageTable table;
    if (with13_) lang13_.add_to(table, 13);
    if (with0_) lang0_.add_to(table, 0);
    for (int n : drop_) table.erase(n);
    host_.set_messages(table);
    host_.activate();
    ASSERT_NE(module_.start(host_), nullptr);
  }

  kv::WorkArea* area(int environment = 0) { return kvhost::work_area(host_, environment); }

  // An entry points at a length byte with the name's bytes behind it. Entries 0 to 11 are the
  // months, 12 to 23 their abbreviations, 24 to 30 the weekdays, 31 to 37 their abbreviations and
  // 38 to 44 the small words.
  std::string name(int entry, int environment = 0) {
    const uint8_t* p = area(environment)->name_index[entry];
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
  }

  std::vector<int32_t> row(int r) {
    return std::vector<int32_t>(area()->parameters[r], area()->parameters[r] + 8);
  }

  kvhost::Host host_;
  kvhost::Module module_;
  Language lang13_, lang0_;
  bool with13_ = true, with0_ = true;
  std::vector<int32_t> drop_;
};

TEST_F(ModuleTest, ImageInformationAndDescriptor) {
  start();
  const kv::ImageInformation* image = module_.image();
  // The tag is 22 characters and the two zero bytes written out, which memcmp compares and a
  // string comparison would not reach.
  EXPECT_EQ(std::memcmp(image->tag, "QVX_Image_Information=\0\0", 24), 0);
  EXPECT_EQ(image->magic, 0xb0bdebedu);
  EXPECT_EQ(image->format_word, 8u);
  EXPECT_EQ(std::strlen(image->release), 4u);
  EXPECT_EQ(image->release[1], '.');
  EXPECT_EQ(image->release[4], 0);
  EXPECT_EQ(std::strlen(image->build), 16u);
  EXPECT_EQ(image->build_date[0], 0);
  EXPECT_EQ(image->build_date[1], 0);
  EXPECT_EQ(std::strlen(image->build_date + 2), 11u);
  EXPECT_EQ(image->notice[0], ' ');
  EXPECT_STREQ(image->serial, "001");
  ASSERT_NE(image->module_list[0], nullptr);
  EXPECT_EQ(image->module_list[1], nullptr);
  const kv::ModuleDescriptor* d = image->module_list[0];
  EXPECT_EQ(d->minus_one, -1);
  EXPECT_EQ(d->zero_2, 0);
  EXPECT_EQ(d->word_4, 1024u);
  EXPECT_EQ(d->word_8, 1024u);
  EXPECT_EQ(std::memcmp(d->name, "kestrvol", 8), 0);
  EXPECT_EQ(d->word_20, 0u);
  EXPECT_NE(d->handler, nullptr);
  EXPECT_EQ(d->word_28, 1u);
  EXPECT_EQ(d->word_32, 0x25d3u);
  EXPECT_EQ(d->word_36, 0x0051e458u);
  EXPECT_EQ(d->word_40, 15u);
  EXPECT_EQ(d->word_44, 0u);
}

TEST_F(ModuleTest, SecondStartWithNewContextReplacesTheOld) {
  start();
  kv::ImageInformation* first = module_.image();
  kvhost::Host other;
  kvhost::MessageTable table;
  lang13_.add_to(table, 13);
  other.set_messages(table);
  other.activate();
  // The second start gives back the same image record but switches the module to the new context:
  // the handler call then marks and fills the other host, and host_, where no handler call was
  // made, stays untouched.
  EXPECT_EQ(module_.mcn_main()(other.context(), 0), first);
  module_.handler()(1);
  EXPECT_EQ(other.context()->vector_use[0], 1);
  EXPECT_EQ(host_.context()->vector_use[0], 0);
  EXPECT_NE(other.environment(0)->module_slot, nullptr);
  EXPECT_EQ(host_.environment(0)->module_slot, nullptr);
}

TEST_F(ModuleTest, FirstCatalogueCallSetsUpTheEnvironment) {
  start();
  auto* catalogue = static_cast<kv::FormatCatalogue*>(module_.handler()(1));
  ASSERT_NE(catalogue, nullptr);
  EXPECT_EQ(catalogue->count, 9);
  EXPECT_EQ(catalogue->descriptors, area()->descriptors);
  const auto& a = host_.allocations();
  // The first call makes the ModuleSlot and the WorkArea from pool 0 and the record it answers
  // with from pool 1.
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].pool, 0);
  EXPECT_EQ(a[0].bytes, static_cast<int32_t>(sizeof(kv::ModuleSlot)));
  EXPECT_EQ(a[1].pool, 0);
  EXPECT_EQ(a[1].bytes, static_cast<int32_t>(sizeof(kv::WorkArea)));
  EXPECT_EQ(a[2].pool, 1);
  EXPECT_EQ(a[2].bytes, static_cast<int32_t>(sizeof(kv::FormatCatalogue)));
  for (const auto& x : a) EXPECT_EQ(x.flags, 0x2006);
  EXPECT_EQ(area()->loaded_language, 13);
  std::vector<int32_t> expected;
  for (int n = 260; n <= 276; ++n) expected.push_back(n);
  EXPECT_EQ(host_.message_requests(), expected);
  // Services were reached through the vector-use marks.
  EXPECT_EQ(host_.context()->vector_use[0], 1);
  EXPECT_EQ(host_.context()->vector_use[30], 1);
  EXPECT_EQ(host_.context()->vector_use[155], 0);

  // With the records emptied, what follows belongs to the second call alone. The slot and the
  // WorkArea exist and language 13 is loaded, so it asks for no message and allocates just the
  // routine list.
  host_.clear_allocations();
  host_.clear_message_requests();
  ASSERT_NE(module_.handler()(2), nullptr);
  ASSERT_EQ(host_.allocations().size(), 1u);
  EXPECT_EQ(host_.allocations()[0].pool, 1);
  EXPECT_EQ(host_.allocations()[0].bytes, static_cast<int32_t>(sizeof(kv::RoutineList)));
  EXPECT_TRUE(host_.message_requests().empty());
}

TEST_F(ModuleTest, DescriptorsComeFromTheRowsWithFixedNumbers) {
  // Numbers 1, 3 and 5 of a row are its smallest, largest and default width, numbers 2, 4 and 6
  // the decimals in the same order. For format 7 the row's smallest width 3 gives way to a fixed
  // 12, while 40, 30 and the decimals 1, 6 and 2 come through.
  lang13_.rows[7] = "7 3 1 40 6 30 2 0";
  start();
  auto* catalogue = static_cast<kv::FormatCatalogue*>(module_.handler()(1));
  ASSERT_NE(catalogue, nullptr);
  const char* names[9] = {"HUNDFDD ", "HUNDFDE ", "HUNDFDN ", "HUNDFWDX", "HUNDFWKX",
                          "HUNDFMN\0", "HUNDFMY\0", "HUNDFDT\0", "HUNDFDWN"};
  struct Widths { int min, max, def, dmin, dmax, ddef; };
  // Format k of the sample rows has the widths 2 + k, 20 + k and 10 + k, save format 7, whose row
  // is set above. Formats 1 and 6 depart from that by fixed numbers: 12, 14 and 12 for format 1,
  // and 9 as smallest and default width for format 6.
  const Widths expected[9] = {
      {2, 20, 10, 0, 0, 0}, {12, 14, 12, 0, 0, 0}, {4, 22, 12, 0, 0, 0},
      {5, 23, 13, 0, 0, 0}, {6, 24, 14, 0, 0, 0},  {7, 25, 15, 0, 0, 0},
      {9, 26, 9, 0, 0, 0},  {12, 40, 30, 1, 6, 2}, {10, 28, 18, 0, 0, 0},
  };
  for (int k = 0; k < 9; ++k) {
    const kv::FormatDescriptor& d = catalogue->descriptors[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(std::memcmp(d.name, names[k], 8), 0);
    EXPECT_EQ(d.min_width, expected[k].min);
    EXPECT_EQ(d.max_width, expected[k].max);
    EXPECT_EQ(d.default_width, expected[k].def);
    EXPECT_EQ(d.format_kind, 1);
    EXPECT_EQ(d.min_decimals, expected[k].dmin);
    EXPECT_EQ(d.max_decimals, expected[k].dmax);
    EXPECT_EQ(d.default_decimals, expected[k].ddef);
    for (uint8_t b : d.reserved) EXPECT_EQ(b, 0);
    EXPECT_EQ(d.reserved_end[0] | d.reserved_end[1], 0);
  }
}

TEST_F(ModuleTest, DoubleByteTextDoublesLargestAndDefaultWidths) {
  lang13_.rows[0] = "0 2 0 20 0 10 0 0";
  lang13_.rows[3] = "3 10 0 20 0 15 0 0 0 3 6 12 18";
  host_.set_double_byte(true);
  start();
  auto* catalogue = static_cast<kv::FormatCatalogue*>(module_.handler()(1));
  ASSERT_NE(catalogue, nullptr);
  const kv::FormatDescriptor* d = catalogue->descriptors;
  EXPECT_EQ(d[3].min_width, 10);
  EXPECT_EQ(d[3].max_width, 40);
  EXPECT_EQ(d[3].default_width, 30);
  EXPECT_EQ(d[0].max_width, 20);  // row 0 is never doubled
  EXPECT_EQ(d[0].default_width, 10);
  EXPECT_EQ(d[1].max_width, 14);  // fixed numbers stay
  EXPECT_EQ(area()->word_settings.long_width, 18);  // settings stay
}

TEST_F(ModuleTest, RoutineListFollowsNumberZeroOfEachRow) {
  // Each row names its own routine by number 0. Rows 3 and 4 then get five and seven further
  // numbers for their settings, and rows 2, 8 and 5 are changed to name another routine, a shared
  // one and one past the last, which is 9.
  for (int k = 0; k < 9; ++k) lang13_.rows[k] = std::to_string(k) + " 1 0 9 0 5 0 0";
  lang13_.rows[3] += " 0 3 6 12 18";
  lang13_.rows[4] += " 0 3 9 14 18 24 30";
  lang13_.rows[2] = "9 1 0 9 0 5 0 0";   // the day-month-year routine
  lang13_.rows[8] = "0 1 0 9 0 5 0 0";   // shares format 0's routine
  lang13_.rows[5] = "10 1 0 9 0 5 0 0";  // names no routine
  start();
  auto* list = static_cast<kv::RoutineList*>(module_.handler()(2));
  ASSERT_NE(list, nullptr);
  const kv::WorkArea* a = area();
  EXPECT_EQ(list->routines[0], nullptr);  // word 0 is not written
  // List entry k + 1 is the routine that row k names: row 2 names 9, so entry 3 is routines[9].
  EXPECT_EQ(list->routines[1], a->routines[0]);
  EXPECT_EQ(list->routines[2], a->routines[1]);
  EXPECT_EQ(list->routines[3], a->routines[9]);
  EXPECT_EQ(list->routines[4], a->routines[3]);
  EXPECT_EQ(list->routines[5], a->routines[4]);
  EXPECT_EQ(list->routines[7], a->routines[6]);
  EXPECT_EQ(list->routines[8], a->routines[7]);
  EXPECT_EQ(list->routines[9], a->routines[0]);
  for (int i = 0; i < 10; ++i)
    for (int j = i + 1; j < 10; ++j) EXPECT_NE(a->routines[i], a->routines[j]);

  // The format whose row names routine 10 gets a routine that refuses.
  ASSERT_NE(list->routines[6], nullptr);
  uint8_t field[12];
  // The ten characters go to bytes 1 to 10; bytes 0 and 11 keep 0xA5 unless the routine writes
  // outside its width.
  std::memset(field, 0xA5, sizeof field);
  double value = 16238;
  kv::FormatRequest request{};
  request.width = 10;
  request.value = &value;
  request.output = field + 1;
  EXPECT_EQ(list->routines[6](&request), 0x8001d816u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field + 1), 10), "**********");
  EXPECT_EQ(field[0], 0xA5);
  EXPECT_EQ(field[11], 0xA5);
}

TEST_F(ModuleTest, OtherTypesRunTheSetUpAndAnswerNull) {
  start();
  EXPECT_EQ(module_.handler()(3), nullptr);
  EXPECT_EQ(module_.handler()(0), nullptr);
  // Two blocks, the slot and the WorkArea: types 3 and 0 get no record of their own.
  EXPECT_EQ(host_.allocations().size(), 2u);
  EXPECT_EQ(area()->loaded_language, 13);
}

TEST_F(ModuleTest, HighestLanguageBelow13LoadsLanguage0Directly) {
  host_.set_highest_language(12);
  start();
  module_.handler()(1);
  EXPECT_EQ(area()->loaded_language, 0);
  ASSERT_FALSE(host_.message_requests().empty());
  // 39 is language 0's first message, and 17 requests are one full language, so language 13 was
  // not tried although its messages are there.
  EXPECT_EQ(host_.message_requests().front(), 39);
  EXPECT_EQ(host_.message_requests().size(), 17u);
  EXPECT_EQ(name(0), "em01");
}

TEST_F(ModuleTest, FailedLanguageFallsBackToLanguage0InFull) {
  drop_ = {Language::number(13, 5)};
  // Values that differ from language 0's, so any left standing after the fallback would show.
  lang13_.rows[0] = "5 5 5 5 5 5 5 5";
  lang13_.rows[3] = "3 1 1 1 1 1 1 1 9 9 9 9 9";
  start();
  module_.handler()(1);
  EXPECT_EQ(area()->loaded_language, 0);
  EXPECT_EQ(row(0), (std::vector<int32_t>{9, 2, 1, 20, 2, 10, 3, 7}));
  EXPECT_EQ(area()->word_settings.year_mode, 0);
  EXPECT_EQ(name(0), "em01");

  // Every later call tries language 13 again; its rows 0 to 4 are read
  // before the failure, and language 0 is then read again in full.
  host_.clear_message_requests();
  module_.handler()(1);
  EXPECT_EQ(area()->loaded_language, 0);
  EXPECT_EQ(row(0), (std::vector<int32_t>{9, 2, 1, 20, 2, 10, 3, 7}));
  EXPECT_EQ(area()->word_settings.abbrev_width, 3);
  const auto& requests = host_.message_requests();
  // Six requests for language 13, rows 0 to 4 and the missing row 5, then language 0's seventeen.
  ASSERT_EQ(requests.size(), 6u + 17u);
  EXPECT_EQ(requests[5], Language::number(13, 5));
  EXPECT_EQ(requests[6], 39);
}

TEST_F(ModuleTest, FailedLoadKeepsWhatWasReadAndRecordsNothing) {
  // Language 13 fails at its row 5 and language 0 at its very first message, so nothing overwrites
  // the rows already read. Row 0 keeps its fives, row 5 stays zero and loaded_language is -1.
  drop_ = {Language::number(13, 5), Language::number(0, 0)};
  lang13_.rows[0] = "5 5 5 5 5 5 5 5";
  start();
  module_.handler()(1);
  EXPECT_EQ(area()->loaded_language, -1);
  EXPECT_EQ(row(0), (std::vector<int32_t>{5, 5, 5, 5, 5, 5, 5, 5}));
  EXPECT_EQ(row(5), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ModuleTest, MessageAnswers) {
  // A name message answered with a positive value is used; a row message
  // answered so fails the language.
  host_.set_message_answer(Language::number(13, 13), 4);
  start();
  module_.handler()(1);
  EXPECT_EQ(area()->loaded_language, 13);
  EXPECT_EQ(name(12), "ha01");

  kvhost::Host other;
  kvhost::MessageTable table;
  lang13_.add_to(table, 13);
  lang0_.add_to(table, 0);
  other.set_messages(table);
  other.set_message_answer(Language::number(13, 2), 1);
  other.activate();
  module_.mcn_main()(other.context(), 0);
  module_.handler()(1);
  EXPECT_EQ(kvhost::work_area(other)->loaded_language, 0);
  // The local host goes before the fixture's members do, so host_ is made the active host again
  // first.
  host_.activate();
}

// A row's text and what must come of it: the eight numbers of parameters[3], then numbers 8 to 12,
// which go to word_settings in the order checked below.
struct RowCase {
  const char* text;
  std::vector<int32_t> row;
  std::vector<int32_t> settings;  // row 3's five
};

TEST_F(ModuleTest, NumberReading) {
  // Reading stops at the first character that is neither digit nor blank, and numbers not reached
  // are 0: "12,14" gives 12 and then zeros, "-3 4" nothing but zeros. Numbers are kept in 16 bits
  // with a sign, so 70000 becomes 70000 - 65536 = 4464 and 123456 becomes 123456 - 131072 = -7616.
  // A fourteenth number is dropped.
  const RowCase cases[] = {
      {"3 10 0 20 0 15 0 0 1 7 9 12 20", {3, 10, 0, 20, 0, 15, 0, 0}, {1, 7, 9, 12, 20}},
      {"4 12 14 12 0 0 0 0", {4, 12, 14, 12, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {"   3   10  5", {3, 10, 5, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {"12,14", {12, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {"1 2 3 4 5 6 7 8 9 x 10", {1, 2, 3, 4, 5, 6, 7, 8}, {9, 0, 0, 0, 0}},
      {"1 2x3 4", {1, 2, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {"32768 65536 70000 123456", {-32768, 0, 4464, -7616, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {"-3 4", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14", {1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new host for each case brings a new WorkArea; in the old one language 13 would count as
    // loaded and the row would not be read again.
    kvhost::Host host;
    Language l = sample_language("h");
    l.rows[3] = c.text;
    kvhost::MessageTable table;
    l.add_to(table, 13);
    host.set_messages(table);
    host.activate();
    module_.start(host);
    module_.handler()(1);
    const kv::WorkArea* a = kvhost::work_area(host);
    ASSERT_EQ(a->loaded_language, 13);
    EXPECT_EQ(std::vector<int32_t>(a->parameters[3], a->parameters[3] + 8), c.row);
    const kv::WordDateSettings& s = a->word_settings;
    EXPECT_EQ((std::vector<int32_t>{s.year_mode, s.abbrev_width, s.month_width, s.short_width,
                                    s.long_width}),
              c.settings);
  }
  host_.activate();
}

TEST_F(ModuleTest, WeekSettingsFollowRow4) {
  lang13_.rows[4] = "4 3 0 30 0 20 0 0 1 3 9 14 18 24 30";
  start();
  module_.handler()(1);
  const kv::WeekDateSettings& s = area()->week_settings;
  EXPECT_EQ((std::vector<int32_t>{s.year_mode, s.abbrev_width, s.weekday_width, s.short_width,
                                  s.medium_width, s.wide_width, s.long_width}),
            (std::vector<int32_t>{1, 3, 9, 14, 18, 24, 30}));
}

TEST_F(ModuleTest, DoubleByteDoublesNumbers3And5OfRows1To11) {
  lang13_.rows[0] = "4 12 14 12 0 0 0 0";
  lang13_.rows[1] = "4 12 14 12 0 7 0 0";
  // Twice 20000 is 40000, which in 16 signed bits reads as 40000 - 65536 = -25536. Row 0 keeps its
  // 12, being outside the rule.
  lang13_.rows[11] = "0 0 0 20000 0 0 0 0";
  host_.set_double_byte(true);
  start();
  module_.handler()(1);
  EXPECT_EQ(row(0), (std::vector<int32_t>{4, 12, 14, 12, 0, 0, 0, 0}));
  EXPECT_EQ(row(1), (std::vector<int32_t>{4, 12, 14, 24, 0, 14, 0, 0}));
  EXPECT_EQ(row(11), (std::vector<int32_t>{0, 0, 0, -25536, 0, 0, 0, 0}));
}

// The name table: every index entry inside the name text, and each name's
// bytes inside it too.
void expect_names_inside(const kv::WorkArea* a) {
  for (int k = 0; k < kv::kNameCount; ++k) {
    const uint8_t* p = a->name_index[k];
    ASSERT_GE(p, a->name_text) << k;
    // The two addresses may be equal, since p[0] bytes from p + 1 stop just before the end of the
    // text. An ASSERT failing here leaves only this function, not the test.
    ASSERT_LE(p + 1 + p[0], a->name_text + kv::kNameTextSize) << k;
  }
}

TEST_F(ModuleTest, NameSplitting) {
  lang13_.names[0] = "jan  feb mar apr may jun jul aug sep oct nov";  // two blanks: empty name
  // The empty message leaves one empty name at entry 31. With no "!" in front, "tail" runs on into
  // that name; the six words after it take entries 32 to 37, which leaves 38 to 44 empty.
  lang13_.names[3] = "";                                           // adds one empty name
  lang13_.words = "tail!. !de!x!. !y!.";  // no leading "!": joins the last name
  start();
  module_.handler()(1);
  expect_names_inside(area());
  EXPECT_EQ(name(0), "jan");
  EXPECT_EQ(name(1), "");
  EXPECT_EQ(name(2), "feb");
  EXPECT_EQ(name(11), "nov");
  EXPECT_EQ(name(12), "ha01");
  EXPECT_EQ(name(30), "hd6");
  EXPECT_EQ(name(31), "tail");  // the empty fourth message's name joined
  EXPECT_EQ(name(32), ". ");    // blanks of the word message stay
  EXPECT_EQ(name(33), "de");
  EXPECT_EQ(name(37), ".");
  for (int k = 38; k < 45; ++k) EXPECT_EQ(name(k), "") << k;  // fewer than 45 names
}

TEST_F(ModuleTest, MoreThan45NamesAndLongNames) {
  // Nine words for the seven entries left from 38 on: h and i get none, and the seventh name still
  // ends at the "!" after it.
  lang13_.words = "!a!b!c!d!e!f!g!h!i";
  start();
  module_.handler()(1);
  expect_names_inside(area());
  EXPECT_EQ(name(38), "a");
  EXPECT_EQ(name(44), "g");
}

TEST_F(ModuleTest, NameTextNeverPassesItsEnd) {
  // The third message does not fit: it and every later message add nothing,
  // and their names are empty.
  lang13_.names[2] = std::string(300, 'x');
  lang13_.names[1] = std::string(150, 'y');
  start();
  module_.handler()(1);
  const kv::WorkArea* a = area();
  expect_names_inside(a);
  EXPECT_EQ(name(0), "hm01");
  EXPECT_EQ(name(12), std::string(150, 'y'));
  for (int k = 13; k < 45; ++k) EXPECT_EQ(name(k), "") << k;
}

TEST_F(ModuleTest, WordMessageThatDoesNotFitAddsNothing) {
  lang13_.words = "!" + std::string(400, 'w');
  start();
  module_.handler()(1);
  expect_names_inside(area());
  EXPECT_EQ(name(37), "hw6");
  for (int k = 38; k < 45; ++k) EXPECT_EQ(name(k), "") << k;
}

TEST_F(ModuleTest, WordMessageThatJustFits) {
  // Leaves exactly one byte for the zero byte that ends the last name.
  lang13_.names[0].insert(4, std::string(200, 'p'));  // a long first month name
  std::string names;
  for (int i = 0; i < 4; ++i) names += lang13_.names[i];
  // A message of names takes its length and one byte more, hence the 4. The six short words with
  // their marks are 13 bytes, so for used = 380 the last word gets 500 - 380 - 1 - 13 = 106 bytes,
  // and 380 + 13 + 106 + 1 = 500.
  const int used = static_cast<int>(names.size()) + 4;
  lang13_.words = "!a!b!c!d!e!f!" + std::string(500 - used - 1 - 13, 'z');
  start();
  module_.handler()(1);
  expect_names_inside(area());
  EXPECT_EQ(name(44), std::string(500 - used - 1 - 13, 'z'));
}

TEST_F(ModuleTest, ReloadOfAnotherLanguageLeavesNoOldBytesInTheLastName) {
  // Language 13 first with a long last name, then a host with a short one
  // over the same area: the last name ends where its message ends.
  lang13_.words = "!a!b!c!d!e!f!" + std::string(60, 'z');
  start();
  module_.handler()(1);
  EXPECT_EQ(name(44), std::string(60, 'z'));
  // With 13 left here the next handler call would read no message, and the old name would stay.
  area()->loaded_language = 0;  // as if another language had been loaded
  lang13_.words = "!a!b!c!d!e!f!q";
  // Fills the same host_ again, so the second load writes over the bytes of the first, where an
  // end taken too late would give q followed by z.
  start();
  module_.handler()(1);
  EXPECT_EQ(name(44), "q");
}

TEST_F(ModuleTest, EachEnvironmentGetsItsOwnBlocks) {
  start();
  const int second = host_.add_environment();
  module_.handler()(1);
  host_.set_current_environment(second);
  module_.handler()(1);
  ASSERT_NE(area(0), nullptr);
  ASSERT_NE(area(second), nullptr);
  EXPECT_NE(area(0), area(second));
  EXPECT_EQ(host_.allocations().size(), 6u);
}

TEST_F(ModuleTest, CurrentTaskCases) {
  struct TaskCaseRow {
    kvhost::TaskCase task_case;
    bool uses_environment_0;  // the main task's own environment
  };
  // In the first three cases the blocks go to the environment made current, the second; in the
  // kOne case they go to environment 0 although the second is current. The slot must turn up in
  // exactly one of them.
  const TaskCaseRow cases[] = {
      {kvhost::TaskCase::kAnswer, false},
      {kvhost::TaskCase::kHolder, false},
      {kvhost::TaskCase::kMainWord, false},
      {kvhost::TaskCase::kOne, true},
  };
  for (const auto& c : cases) {
    kvhost::Host host;
    kvhost::MessageTable table;
    lang13_.add_to(table, 13);
    host.set_messages(table);
    const int second = host.add_environment();
    host.set_current_environment(second);
    host.set_task_case(c.task_case);
    host.activate();
    module_.start(host);
    ASSERT_NE(module_.handler()(1), nullptr);
    SCOPED_TRACE(static_cast<int>(c.task_case));
    EXPECT_EQ(host.environment(0)->module_slot != nullptr, c.uses_environment_0);
    EXPECT_EQ(host.environment(second)->module_slot != nullptr, !c.uses_environment_0);
  }
  host_.activate();
}

TEST_F(ModuleTest, FailedAllocationsEndInHostFatal) {
  struct PoolCase {
    int pool;
    int succeed;  // allocations of that pool that still succeed
    int type;
    int32_t detail;
    size_t slot_made;  // 0 or 1: whether the ModuleSlot exists afterwards
  };
  // Pool 0 serves the slot first and the WorkArea second, so letting no or one allocation succeed
  // picks which of them fails. Both give detail 1016, pool 1 gives 0, and the code is 1016 in each
  // case.
  const PoolCase cases[] = {
      {0, 0, 1, 1016, 0},  // the ModuleSlot
      {0, 1, 1, 1016, 1},  // the WorkArea
      {1, 0, 1, 0, 1},     // the catalogue record
      {1, 0, 2, 0, 1},     // the routine list
  };
  for (const auto& c : cases) {
    kvhost::Host host;
    kvhost::MessageTable table;
    lang13_.add_to(table, 13);
    host.set_messages(table);
    host.fail_pool_after(c.pool, c.succeed);
    host.set_fatal_handler(jump_out_of_fatal);
    host.activate();
    module_.start(host);
    bool fatal = false;
    // The first return is 0 and the module's handler runs; the fatal handler jumps back here, the
    // value is then not 0 and the other branch notes it. Should the call return normally, fatal
    // stays false.
    if (__builtin_setjmp(g_fatal_jump) == 0)
      module_.handler()(c.type);
    else
      fatal = true;
    SCOPED_TRACE(testing::Message() << "pool " << c.pool << " type " << c.type);
    EXPECT_TRUE(fatal);
    ASSERT_EQ(host.fatal_calls().size(), 1u);
    EXPECT_EQ(host.fatal_calls()[0].code, 1016);
    EXPECT_EQ(host.fatal_calls()[0].detail, c.detail);
    EXPECT_EQ(host.context()->vector_use[30], 1);
    EXPECT_EQ(host.environment(0)->module_slot != nullptr, c.slot_made == 1);
  }
  host_.activate();
}

TEST_F(ModuleTest, LayoutCallWithoutCatalogueCallIsRefused) {
  kvhost::Host first;
  kvhost::MessageTable table;
  lang13_.add_to(table, 13);
  first.set_messages(table);
  first.activate();
  module_.start(first);
  auto* list = static_cast<kv::RoutineList*>(module_.handler()(2));
  ASSERT_NE(list, nullptr);
  std::vector<kv::LayoutRoutine> routines(list->routines + 1, list->routines + 10);

  // A second environment where no handler call has run.
  const int fresh = first.add_environment();
  first.set_current_environment(fresh);
  for (int k = 0; k < 9; ++k) {
    // The routines come from a call in the first environment, while this one has no slot and so no
    // WorkArea for them to read. Eight of the nine must refuse with stars over the whole width,
    // 18, and leave bytes 0 and 19 alone.
    uint8_t field[20];
    std::memset(field, 0xA5, sizeof field);
    double value = 16238;
    kv::FormatRequest request{};
    request.width = 18;
    request.value = &value;
    request.output = field + 1;
    const uint32_t status = routines[k](&request);
    SCOPED_TRACE(k);
    if (k == 2) {
      // The weekday number reads no WorkArea: it is served.
      EXPECT_EQ(status, 0u);
      continue;
    }
    EXPECT_EQ(status, 0x8001d816u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(field + 1), 18), std::string(18, '*'));
    EXPECT_EQ(field[0], 0xA5);
    EXPECT_EQ(field[19], 0xA5);
    EXPECT_EQ(request.result_length, 18);
  }
  // A refused call must not set the environment up on the way.
  EXPECT_EQ(first.environment(fresh)->module_slot, nullptr);
  host_.activate();
}

// ---------------------------------------------------------------------------
// The layout library the tool lints with (kvtoolsteps) against the routines
// ---------------------------------------------------------------------------
// On the WorkArea the module loaded, the library's compose steps and
// finish give the very field each routine writes, and its date-and-time
// plan the time parts and decimals the routine writes.
TEST(LayoutLibrary, GivesTheFieldsTheRoutinesWrite) {
  const std::string root = KV_SOURCE_ROOT;
  kvhost::Module module;
  std::string error;
  ASSERT_TRUE(module.load(kvhost::default_module_path(), &error)) << error;
  for (const char* file : {"data/languages.msg", "tests/data/awkward.msg",
                           "tests/data/check_date_time.msg", "tests/data/date_time_dmy.msg",
                           "tests/data/word_date_mixed.msg"}) {
    kvhost::MessageTable table;
    ASSERT_TRUE(kvhost::load_messages_file(root + "/" + file, &table, &error)) << error;
    // With 13 the module tries language 13 first, with 12 it goes straight to language 0, so a
    // file that holds both is tested in both.
    for (int16_t highest : {13, 12}) {
      SCOPED_TRACE(testing::Message() << file << ", highest language " << highest);
      kvhost::Host host;
      host.set_messages(table);
      host.set_highest_language(highest);
      host.activate();
      kvhost::Catalogue catalogue;
      ASSERT_TRUE(kvhost::start_module(module, host, &catalogue, &error)) << error;
      const kv::RoutineList* list = catalogue.routines;
      ASSERT_NE(kvhost::work_area(host), nullptr);
      const kv::WorkArea& area = *kvhost::work_area(host);
      const uint8_t* mapping = host.context()->char_mapping;
      // A fixed seed makes the same days come up on each run. The multiplication wraps at 64 bits,
      // and the day is taken from the upper bits because the low bits of such a generator repeat
      // after few steps.
      uint64_t seed = 12345;
      for (int sample = 0; sample < 60; ++sample) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const int64_t first = static_cast<int64_t>(kv::kFirstDay);
        const int64_t span = static_cast<int64_t>(kv::kLastDay) - first + 1;
        const int64_t day = first + static_cast<int64_t>((seed >> 33) % static_cast<uint64_t>(span));
        const kvhost::CivilDate c = kvhost::civil_from_days(day);
        const kv::DateParts date = kv::date_parts(static_cast<double>(day),
                                                  static_cast<double>(c.year), c.month, c.day);
        for (int k = 0; k < kv::kFormatCount; ++k) {
          const int r = area.parameters[k][0];
          // A row may name no routine; such a format answers with a refusal, so there is no field
          // to compare.
          if (r < 0 || r >= kv::kRoutineCount) continue;
          for (int32_t w = 1; w <= 90; ++w) {
            SCOPED_TRACE(testing::Message() << "format " << k << " routine " << r << " day "
                                            << day << " width " << w);
            std::vector<uint8_t> field(static_cast<size_t>(w));
            // The date-and-time routine takes seconds, the others days. 30605.25 seconds are
            // 8:30:05.25, so the decimals have something to show.
            double value = r == kv::kRoutineDateTime ? static_cast<double>(day) * 86400.0 + 30605.25
                                                     : static_cast<double>(day);
            const int32_t decimals = sample % 4;
            ASSERT_EQ(kvhost::format_call(list->routines[k + 1], w, decimals, value, field.data()),
                      0u);
            const std::string written(field.begin(), field.end());
            if (r != kv::kRoutineDateTime) {
              uint8_t text[kv::kFieldTextSize];
              const int32_t length = kv::compose_layout(r, area, mapping, date, w, text);
              std::vector<uint8_t> model(static_cast<size_t>(w));
              kv::finish_layout(text, length, w, model.data());
              ASSERT_EQ(std::string(model.begin(), model.end()), written);
              ASSERT_GE(kv::unbounded_length(r, area, mapping, date, w), length);
              continue;
            }
            const kv::DateTimePlan plan = kv::plan_date_time(area, mapping, date, w, decimals);
            if (plan.length > w || plan.date_cut) continue;  // the field is cut
            // The date area (and its full stop) as the date routine writes
            // it, where the field's text starts: the blank that ends a text
            // without a time is not kept.
            uint8_t date_text[kv::kFieldTextSize];
            const int32_t date_length = kv::compose_layout(plan.date_routine, area, mapping, date,
                                                           plan.date_width, date_text);
            std::vector<uint8_t> date_area(static_cast<size_t>(plan.date_width));
            kv::finish_layout(date_text, date_length, plan.date_width, date_area.data());
            if (plan.adds_stop) date_area.push_back('.');
            // Counts the text from the field's right edge. With a time it is the plan's whole
            // length; without one it ends before the time's place, less the blank in between. For
            // w = 20 and a text of 18 the date starts at 20 - 18 = 2.
            const int32_t text_end = plan.time_width > 0 ? plan.length : plan.time_start - 1;
            ASSERT_EQ(written.substr(static_cast<size_t>(w - text_end), date_area.size()),
                      std::string(date_area.begin(), date_area.end()))
                << "[" << written << "]";
            const int parts = kv::time_parts(plan);
            // The time stands at the right edge of the field. When there is none this is w, and
            // substr at the end gives an empty text with no colon and no point.
            const size_t time = static_cast<size_t>(w - plan.time_width);
            const std::string time_text = written.substr(time);
            ASSERT_EQ(std::count(time_text.begin(), time_text.end(), ':'), parts > 0 ? parts - 1 : 0)
                << "[" << written << "]";
            const size_t point = time_text.find('.');
            // In "8:30:05.25" the point is at 7 of 10 characters, which leaves 10 - 7 - 1 = 2
            // decimals.
            ASSERT_EQ(point == std::string::npos ? 0 : static_cast<int>(time_text.size() - point - 1),
                      plan.decimals)
                << "[" << written << "]";
          }
        }
      }
    }
  }
}

}  // namespace
