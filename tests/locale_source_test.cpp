// The locale source reader on small made-up locale files (tests/data/locales)
// and, where the machine has them, on glibc's own hu_HU, de_DE, fr_FR and
// en_US.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "cli/common/codepage.h"
#include "cli/authoring/locale_source.h"

namespace {

using kvcli::LocaleError;
using kvcli::LocaleNames;
using kvcli::MonthForm;
using kvcli::read_locale_names;
using kvcli::to_utf8;

const std::string kFixtures = std::string(KV_SOURCE_ROOT) + "/tests/data/locales";

std::string error_of(const std::string& locale, const std::string& dir = kFixtures) {
  try {
    read_locale_names(locale, dir);
  } catch (const LocaleError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(LocaleSource, DefaultSyntaxEscapesAndContinuations) {
  const LocaleNames n = read_locale_names("tb_TB", kFixtures);
  EXPECT_EQ(n.file, kFixtures + "/tb_TB");
  EXPECT_EQ(to_utf8(n.months[0]), "january");
  EXPECT_EQ(to_utf8(n.months[2]), "m\xc3\xa1rch");       // <U00E1>
  EXPECT_EQ(to_utf8(n.months[11]), "d\xf0\x9f\x98\x80" "cember");  // <U0001F600>
  EXPECT_EQ(to_utf8(n.month_abbrevs[6]), "jul");  // after a continuation
  EXPECT_EQ(to_utf8(n.month_abbrevs[11]), "d\"c");  // escaped quote
  EXPECT_EQ(to_utf8(n.date_time_format), "%Y. %b. %e.");
  // Sunday first in the file, Monday first here.
  const char* days[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
  const char* abdays[] = {"mo", "tu", "we", "th", "fr", "sa", "su"};
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(to_utf8(n.weekdays[k]), days[k]) << k;
    EXPECT_EQ(to_utf8(n.weekday_abbrevs[k]), abdays[k]) << k;
  }
}

TEST(LocaleSource, CopyWithOwnSyntaxAndOverrides) {
  const LocaleNames n = read_locale_names("tc_TC", kFixtures);
  EXPECT_EQ(to_utf8(n.months[2]), "m\xc3\xa1rch");  // from tb_TB
  EXPECT_EQ(to_utf8(n.weekday_abbrevs[6]), "S\xc3\x96");  // Sunday, its own abday
  EXPECT_EQ(to_utf8(n.weekday_abbrevs[0]), "M\"O");       // "/" escapes the quote
  EXPECT_EQ(to_utf8(n.weekday_abbrevs[3]), "T/");         // "//" is a slash
  EXPECT_EQ(to_utf8(n.long_date_format), "%Y-%m-%d");
  EXPECT_EQ(to_utf8(n.date_time_format), "%Y. %b. %e.");  // copied
}

TEST(LocaleSource, LocaleNameForms) {
  struct Case {
    const char* locale;
    const char* file;
    const char* first_month;
  } cases[] = {
      {"tc_TC", "tc_TC", "january"},
      {"tc_TC.UTF-8", "tc_TC", "january"},
      {"tc_TC.ISO-8859-1", "tc_TC", "january"},
      {"tc_TC@euro", "tc_TC", "january"},        // no such file: money only
      {"tc_TC@var", "tc_TC@var", "jA"},          // its own file, include and override
      {"tc_TC.UTF-8@var", "tc_TC@var", "jA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(kvcli::locale_file(c.locale, kFixtures), c.file);
    EXPECT_EQ(to_utf8(read_locale_names(c.locale, kFixtures).months[0]), c.first_month);
  }
}

TEST(LocaleSource, WeekLineAndStandaloneMonths) {
  const LocaleNames in_date = read_locale_names("tm_TM", kFixtures);
  EXPECT_EQ(to_utf8(in_date.weekdays[0]), "monday");
  EXPECT_EQ(to_utf8(in_date.weekdays[6]), "sunday");
  EXPECT_EQ(to_utf8(in_date.months[3]), "iv");
  EXPECT_EQ(to_utf8(in_date.month_abbrevs[3]), "4");
  const LocaleNames alone = read_locale_names("tm_TM", kFixtures, MonthForm::kStandalone);
  EXPECT_EQ(to_utf8(alone.months[3]), "IV");
  EXPECT_EQ(to_utf8(alone.month_abbrevs[3]), "a4");
  // No alt_mon: the standalone request gives mon.
  EXPECT_EQ(to_utf8(read_locale_names("tb_TB", kFixtures, MonthForm::kStandalone).months[0]), "january");
}

TEST(LocaleSource, ErrorsAreOneLineWithTheirPlace) {
  struct Case {
    const char* locale;
    std::string expected;
  } cases[] = {
      {"qq_QQ", "locale qq_QQ: not found in " + kFixtures},
      {"tc_TC@other", "locale tc_TC@other: not found in " + kFixtures},
      {"../locales/tb_TB", "locale ../locales/tb_TB: not a locale name (such as hu_HU, de_DE.UTF-8, de_DE@euro)"},
      {"", "locale : not a locale name (such as hu_HU, de_DE.UTF-8, de_DE@euro)"},
      {"tn_TN", kFixtures + "/tn_TN: no LC_TIME"},
      {"tx_TX", kFixtures + "/tx_TX:3: unterminated string"},
      {"ty_TY", kFixtures + "/ty_TY:5: mon holds 11 names, 12 expected"},
      {"tt_TT", kFixtures + "/tt_TT: LC_TIME has no mon"},
      {"tz_TZ", kFixtures + "/tz_TZ:2: copy \"tz_TZ\" leads back to itself"},
      {"tv_TV", kFixtures + "/tv_TV:2: copy \"tq_TQ\": no such locale in " + kFixtures},
      {"ts_TS", kFixtures + "/ts_TS:2: copy \"a?b\": no such locale in " + kFixtures},
      {"tw_TW", kFixtures + "/tw_TW:4: symbolic character <foo> (only <Uxxxx> is understood)"},
      {"tu_TU", kFixtures + "/tu_TU:2: not UTF-8 at byte 1 (0xC3) in a string"},
  };
  for (const Case& c : cases) {
    const std::string error = error_of(c.locale);
    EXPECT_EQ(error, c.expected) << c.locale;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// glibc's own files, where the locales package is installed.
bool have_glibc_locales() {
  return std::ifstream(std::string(kvcli::kDefaultLocalesDir) + "/hu_HU").good();
}

std::string joined(const std::u32string* names, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? " " : "") + to_utf8(names[i]);
  return out;
}

TEST(LocaleSource, GlibcLocales) {
  if (!have_glibc_locales()) GTEST_SKIP() << "no glibc locale sources on this machine";
  struct Case {
    const char* locale;
    const char* months;
    const char* abbrevs;
    const char* weekdays;
    const char* weekday_abbrevs;
  } cases[] = {
      {"hu_HU",
       "janu\xc3\xa1r febru\xc3\xa1r m\xc3\xa1rcius \xc3\xa1prilis m\xc3\xa1jus j\xc3\xbanius j\xc3\xbalius "
       "augusztus szeptember okt\xc3\xb3" "ber november december",
       "jan febr m\xc3\xa1rc \xc3\xa1pr m\xc3\xa1j j\xc3\xban j\xc3\xbal aug szept okt nov dec",
       "h\xc3\xa9tf\xc5\x91 kedd szerda cs\xc3\xbct\xc3\xb6rt\xc3\xb6k p\xc3\xa9ntek szombat vas\xc3\xa1rnap",
       "h k sze cs p szo v"},
      {"de_DE.UTF-8",
       "Januar Februar M\xc3\xa4rz April Mai Juni Juli August September Oktober November Dezember",
       "Jan Feb M\xc3\xa4r Apr Mai Jun Jul Aug Sep Okt Nov Dez",
       "Montag Dienstag Mittwoch Donnerstag Freitag Samstag Sonntag", "Mo Di Mi Do Fr Sa So"},
      {"en_US", "January February March April May June July August September October November December",
       "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec",
       "Monday Tuesday Wednesday Thursday Friday Saturday Sunday", "Mon Tue Wed Thu Fri Sat Sun"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    const LocaleNames n = read_locale_names(c.locale);
    EXPECT_EQ(joined(n.months, 12), c.months);
    EXPECT_EQ(joined(n.month_abbrevs, 12), c.abbrevs);
    EXPECT_EQ(joined(n.weekdays, 7), c.weekdays);
    EXPECT_EQ(joined(n.weekday_abbrevs, 7), c.weekday_abbrevs);
  }
  const LocaleNames fr = read_locale_names("fr_FR@euro");
  EXPECT_EQ(to_utf8(fr.months[1]), "f\xc3\xa9vrier");
  EXPECT_EQ(to_utf8(fr.month_abbrevs[1]), "f\xc3\xa9vr.");
  EXPECT_EQ(to_utf8(fr.weekdays[0]), "lundi");
  EXPECT_EQ(to_utf8(fr.weekday_abbrevs[6]), "dim.");
  // Polish: mon is the form with a day, alt_mon the standalone one.
  EXPECT_EQ(to_utf8(read_locale_names("pl_PL").months[2]), "marca");
  EXPECT_EQ(to_utf8(read_locale_names("pl_PL", kvcli::kDefaultLocalesDir, MonthForm::kStandalone).months[2]),
            "marzec");
}

}  // namespace

#ifndef _WIN32
#include <dirent.h>

namespace {

// Every file of glibc's folder is read: names, or (the translit and
// collation files) the one line that says it has no LC_TIME.
TEST(LocaleSource, EveryGlibcFileReadsOrSaysWhyNot) {
  if (!have_glibc_locales()) GTEST_SKIP() << "no glibc locale sources on this machine";
  DIR* dir = opendir(kvcli::kDefaultLocalesDir);
  ASSERT_NE(dir, nullptr);
  int read = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name[0] == '.') continue;
    try {
      const LocaleNames n = read_locale_names(name);
      ++read;
      EXPECT_FALSE(n.months[0].empty()) << name;
    } catch (const LocaleError& e) {
      const std::string error = e.what();
      EXPECT_EQ(error, std::string(kvcli::kDefaultLocalesDir) + "/" + name + ": no LC_TIME");
    }
  }
  closedir(dir);
  EXPECT_GT(read, 250);
}

}  // namespace
#endif
