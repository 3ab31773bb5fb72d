// init's choices on glibc's own locale sources: one table of locales, each
// with the numeric date's order, the month form and the abbreviations as
// the file will hold them; and the rules on made-up names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/authoring/locale_choices.h"
#include "cli/common/codepage.h"
#include "cli/authoring/locale_source.h"

namespace {

using namespace kvcli;

std::string joined(const std::u32string* names, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? " " : "") + to_utf8(names[i]);
  return out;
}

TEST(LocaleChoices, GlibcLocales) {
  struct Case {
    const char* locale;
    int routine13;  // HUNDFDD's routine for language 13
    const char* march;
    const char* abbreviations;
  } cases[] = {
      {"de_DE", 9, "März", "Jan Feb Mär Apr Mai Jun Jul Aug Sep Okt Nov Dez"},
      {"fr_FR", 9, "mars", "janv. févr. mars avril mai juin juil. août sept. oct. nov. déc."},
      {"fi_FI", 9, "maaliskuu", "tammi helmi maalis huhti touko kesä heinä elo syys loka marras joulu"},
      {"sv_SE", 0, "mars", "jan feb mar apr maj jun jul aug sep okt nov dec"},
      {"nl_NL", 9, "maart", "jan feb mrt apr mei jun jul aug sep okt nov dec"},
      {"en_US", 0, "March", "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec"},
      {"pl_PL", 9, "marzec", "sty lut mar kwi maj cze lip sie wrz paź lis gru"},
      {"cs_CZ", 9, "březen", "led úno bře dub kvě čen čec srp zář říj lis pro"},
      {"ru_RU", 9, "Март", "янв фев мар апр май июн июл авг сен окт ноя дек"},
      {"hu_HU", 0, "március", "jan. febr. márc. ápr. máj. jún. júl. aug. szept. okt. nov. dec."},
      {"fo_FO", 9, "mars", "jan. feb. mar. apr. mai jun. jul. aug. sep. okt. nov. des."},
      {"et_EE", 9, "märts", "jaan veebr märts apr mai juuni juuli aug sept okt nov dets"},
      {"ja_JP", 0, "3月", "1月 2月 3月 4月 5月 6月 7月 8月 9月 10月 11月 12月"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    LocaleNames names = read_locale_names(c.locale, kDefaultLocalesDir, MonthForm::kStandalone);
    LocaleNames other = read_locale_names(c.locale, kDefaultLocalesDir, MonthForm::kInDate);
    std::vector<NameChange> changes, ignored;
    trim_alignment_blanks(&names, &changes);
    trim_alignment_blanks(&other, &ignored);
    bool added[12];
    mark_abbreviations(&names, other, added);
    EXPECT_EQ(numeric_date_routine(numeric_date_order(names.date_format), 0), c.routine13);
    EXPECT_EQ(to_utf8(names.months[2]), c.march);
    EXPECT_EQ(joined(names.month_abbrevs, 12), c.abbreviations);
  }
}

TEST(LocaleChoices, DateOrder) {
  struct Case {
    const char32_t* format;
    DateOrder order;
  } cases[] = {
      {U"%d.%m.%Y", DateOrder::kDayFirst},   {U"%-d.%-m.%Y", DateOrder::kDayFirst},
      {U"%e/%m/%y", DateOrder::kDayFirst},   {U"%Y-%m-%d", DateOrder::kYearFirst},
      {U"%F", DateOrder::kYearFirst},        {U"%Ey/%m/%d", DateOrder::kYearFirst},
      {U"%m/%d/%Y", DateOrder::kMonthFirst}, {U"%D", DateOrder::kMonthFirst},
      {U"%%d %Y-%m-%d", DateOrder::kYearFirst}, {U"%H:%M", DateOrder::kUnknown},
      {U"", DateOrder::kUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(numeric_date_order(c.format), c.order) << to_utf8(c.format);
}

TEST(LocaleChoices, AbbreviationRules) {
  EXPECT_TRUE(is_whole_word(U"Mai", U"Mai"));
  EXPECT_TRUE(is_whole_word(U"май", U"Май"));
  EXPECT_TRUE(is_whole_word(U"mars.", U"mars"));
  EXPECT_FALSE(is_whole_word(U"Mär", U"März"));
  EXPECT_EQ(to_utf8(shorten_marked(U"maalis")), "maal.");
  EXPECT_EQ(to_utf8(shorten_marked(U"maal.")), "maa.");
  EXPECT_EQ(to_utf8(shorten_marked(U"szept.")), "szep.");
  EXPECT_EQ(to_utf8(shorten_marked(U"a.")), "a.");
  EXPECT_EQ(to_utf8(shorten_marked(U"ab")), "ab");
}

TEST(LocaleChoices, BlanksAreReported) {
  LocaleNames n;
  for (int i = 0; i < 12; ++i) n.months[i] = n.month_abbrevs[i] = U"m";
  for (int i = 0; i < 7; ++i) n.weekdays[i] = n.weekday_abbrevs[i] = U"d";
  n.month_abbrevs[0] = U"jaan ";
  n.weekdays[6] = U" sundag ";
  n.months[8] = U"Meán Fómhair";
  std::vector<NameChange> changes;
  trim_alignment_blanks(&n, &changes);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(name_label(changes[0].group, changes[0].index), "month abbreviation 1");
  EXPECT_EQ(to_utf8(changes[0].written), "jaan");
  EXPECT_EQ(name_label(changes[1].group, changes[1].index), "weekday name 7");
  EXPECT_EQ(names_with_inner_blanks(n), std::vector<std::string>{"month name 9 \"Meán Fómhair\""});
  use_no_break_spaces(&n, &changes);
  EXPECT_EQ(to_utf8(n.months[8]), "Meán\xc2\xa0" "Fómhair");
  EXPECT_EQ(changes.size(), 3u);
  int a = -1, b = -1;
  EXPECT_FALSE(abbreviations_distinct(n, &a, &b));  // all "m"
  EXPECT_EQ(a, 1);
}

}  // namespace
