// The case-file reader and the case check themselves: values, fields,
// blocks, malformed lines and the faults a routine can make.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "host/calendar.h"
#include "host/double_bits.h"
#include "host/host.h"
#include "tests/support/case_file.h"

namespace {

// Checks the case-file code from the bottom up: single value tokens, then whole texts parsed into
// blocks and cases, then the check of one case against a routine. Parsing works on text in memory
// under the made-up name t.cases, so no file or module is needed. For the check, small fake
// routines take the place of the module's: one behaves well, the others break the contract in
// known ways, and the tests look for the finding that names the breach.
struct ValueCase {
  const char* token;
  double expected;
};

TEST(CaseValue, ReadsDatesTimesAndNumbers) {
  // A date alone counts days from 1960-01-01, while a date with a time counts seconds:
  // 1960-01-02T01:02:03.5 is 86400 + 3600 + 120 + 3.5, and 1959-12-31T23:59:59 is -86400 + 86399 =
  // -1.
  const ValueCase cases[] = {
      {"1960-01-01", 0.0},
      {"1960-01-04", 3.0},
      {"1959-12-31", -1.0},
      {"2004-06-16", static_cast<double>(kvhost::days_from_civil(2004, 6, 16))},
      {"-0044-03-15", static_cast<double>(kvhost::days_from_civil(-44, 3, 15))},
      {"19999-12-31", static_cast<double>(kvhost::days_from_civil(19999, 12, 31))},
      {"1960-01-02T01:02:03.5", 86400.0 + 3723.5},
      {"1959-12-31T23:59:59", -1.0},
      {"-0.5", -0.5},
      {"+2.9", 2.9},
      {"1e9", 1e9},
      {"-138054.5", -138054.5},
      {"inf", INFINITY},
      {"-inf", -INFINITY},
  };
  for (const ValueCase& c : cases) {
    uint64_t bits = 0;
    ASSERT_TRUE(kvtest::parse_value(c.token, &bits)) << c.token;
    EXPECT_EQ(bits, kvhost::bits_of(c.expected)) << c.token;
  }
}

TEST(CaseValue, ReadsNotANumberAndExactBits) {
  uint64_t bits = 0;
  ASSERT_TRUE(kvtest::parse_value("nan", &bits));
  EXPECT_TRUE(std::isnan(kvhost::double_of(bits)));
  ASSERT_TRUE(kvtest::parse_value("bits:7ff0000000000001", &bits));
  // Compared as integers, because a signaling not-a-number like this one can change its bits when
  // handled as a double.
  EXPECT_EQ(bits, 0x7ff0000000000001u);
  ASSERT_TRUE(kvtest::parse_value("bits:8000000000000000", &bits));
  EXPECT_EQ(bits, 0x8000000000000000u);
}

TEST(CaseValue, RefusesMalformedValues) {
  const char* bad[] = {"",           "2004-13-01", "2004-02-30",          "2004-6-16",
                       "2004-06-16x", "12abc",     "bits:123",            "bits:7ff000000000000g",
                       "--1",        "1960-01-01T24:00:00", "1960-01-01T10:00", "1960-01-01T10:00:60",
                       "1960-01-01T10:00:5", "0x10"};
  for (const char* token : bad) {
    uint64_t bits = 0;
    EXPECT_FALSE(kvtest::parse_value(token, &bits)) << token;
  }
}

bool parse(const std::string& text, kvtest::CaseFile* file, std::string* error) {
  return kvtest::parse_case_file(text, "t.cases", file, error);
}

TEST(CaseFileParse, ReadsBlocksSettingsAndCases) {
  const std::string text =
      "# a comment\n"
      "\n"
      "messages tests/data/a.msg   # the language data\r\n"
      "HUNDFDD 11 0 2004-06-16 => [ 2004.6.16.]\n"
      "HUNDFDD 3 0 -138054.5 => [***] 8001d815  # below the range\n"
      "split-fails on\n"
      "time-part-shift -86400.5\n"
      "HUNDFDT 5 2 1960-01-01T00:00:00 => [a]b\\x41\\\\] 8001D814\n"
      "messages tests/data/b.msg\n"
      "highest-language 12\n"
      "double-byte on\n"
      "HUNDFDWN 1 0 0 => [F]\n";
  kvtest::CaseFile file;
  std::string error;
  ASSERT_TRUE(parse(text, &file, &error)) << error;
  ASSERT_EQ(file.blocks.size(), 3u);
  EXPECT_EQ(file.case_count(), 4);

  const kvtest::Block& first = file.blocks[0];
  EXPECT_EQ(first.line, 3);
  EXPECT_EQ(first.settings.messages, "tests/data/a.msg");
  EXPECT_FALSE(first.settings.split_fails);
  ASSERT_EQ(first.cases.size(), 2u);
  EXPECT_EQ(first.cases[0].line, 4);
  EXPECT_EQ(first.cases[0].format, 0);
  EXPECT_EQ(first.cases[0].width, 11);
  EXPECT_EQ(first.cases[0].field, " 2004.6.16.");
  EXPECT_EQ(first.cases[0].status, 0u);
  EXPECT_EQ(first.cases[1].status, 0x8001d815u);

  // A setting after cases starts a new block on the same messages.
  const kvtest::Block& second = file.blocks[1];
  EXPECT_EQ(second.line, 6);
  EXPECT_EQ(second.settings.messages, "tests/data/a.msg");
  EXPECT_TRUE(second.settings.split_fails);
  EXPECT_EQ(second.settings.time_part_shift, -86400.5);
  ASSERT_EQ(second.cases.size(), 1u);
  EXPECT_EQ(second.cases[0].format, 7);
  EXPECT_EQ(second.cases[0].decimals, 2);
  // The width applies to the decoded bytes: a]b, \x41 read as A and the doubled backslash read as
  // one make five, the width of this case.
  EXPECT_EQ(second.cases[0].field, "a]bA\\");  // up to the last "]"
  EXPECT_EQ(second.cases[0].status, 0x8001d814u);

  // A messages directive starts over from the default settings.
  const kvtest::Block& third = file.blocks[2];
  EXPECT_EQ(third.settings.messages, "tests/data/b.msg");
  EXPECT_EQ(third.settings.highest_language, 12);
  EXPECT_TRUE(third.settings.double_byte);
  EXPECT_FALSE(third.settings.split_fails);
  EXPECT_EQ(third.settings.time_part_shift, 0.0);
  ASSERT_EQ(third.cases.size(), 1u);
  EXPECT_EQ(third.cases[0].format, 8);
}

struct BadFile {
  const char* text;
  const char* error;  // expected start of the message
};

TEST(CaseFileParse, NamesFileAndLineOfMalformedLines) {
  const BadFile cases[] = {
      {"HUNDFDD 2 0 0 => [ 1]\n", "t.cases:1: case before any messages"},
      {"split-fails on\n", "t.cases:1: split-fails before any messages"},
      {"messages m\nHUNDFDD 3 0 0 => [ 1]\n", "t.cases:2: the field holds 2 bytes, the width is 3"},
      {"messages m\nHUNDXXX 2 0 0 => [ 1]\n", "t.cases:2: unknown format"},
      {"messages m\nHUNDFDD 2 0 0 [ 1]\n", "t.cases:2: neither a directive nor a case"},
      {"messages m\nHUNDFDD 2 0 => [ 1]\n", "t.cases:2: a case needs FORMAT"},
      {"messages m\nHUNDFDD -1 0 0 => []\n", "t.cases:2: bad width"},
      {"messages m\nHUNDFDD 2 x 0 => [ 1]\n", "t.cases:2: bad decimals"},
      {"messages m\nHUNDFDD 2 0 day => [ 1]\n", "t.cases:2: bad value"},
      {"messages m\nHUNDFDD 2 0 0 => 1]\n", "t.cases:2: expected [FIELD]"},
      {"messages m\nHUNDFDD 2 0 0 => [\\q1]\n", "t.cases:2: bad escape"},
      {"messages m\nHUNDFDD 2 0 0 => [\\x4]\n", "t.cases:2: bad escape"},
      {"messages m\nHUNDFDD 2 0 0 => [ 1] 8001d81\n", "t.cases:2: expected an 8-digit hex status"},
      {"messages m\nHUNDFDD 2 0 0 => [ 1] 0 0\n", "t.cases:2: expected an 8-digit hex status"},
      {"messages m\n\ndouble-byte yes\n", "t.cases:3: expected on or off"},
      {"messages m\nhighest-language 40000\n", "t.cases:2: highest-language needs"},
      {"messages m\ntime-part-shift 1x\n", "t.cases:2: time-part-shift needs a number"},
      {"messages\n", "t.cases:1: messages takes one argument"},
  };
  for (const BadFile& c : cases) {
    kvtest::CaseFile file;
    std::string error;
    EXPECT_FALSE(parse(c.text, &file, &error)) << c.text;
    // Only the start is compared, so a message may go on with details the table does not fix.
    EXPECT_EQ(error.compare(0, std::strlen(c.error), c.error), 0) << error;
  }
}

TEST(CaseFileParse, VisibleShowsBlanksAndOddBytes) {
  // A blank becomes the sign U+2423, a backslash is doubled and the two odd bytes become \xNN. The
  // expected literal is split after \xa3 because the b would otherwise be read as one more hex
  // digit.
  EXPECT_EQ(kvtest::visible("a b\\\xe9\x01"), "a\xe2\x90\xa3" "b\\\\\\xe9\\x01");
}

// Fake routines for the case check.
uint32_t KV_CDECL writes_right(kv::FormatRequest* r) {
  r->result_length = r->width;
  std::memset(r->output, ' ', r->width);
  // Gives two blanks and a 7 at width 3; the width must be at least 1 for this index.
  r->output[r->width - 1] = '7';
  return 0;
}

uint32_t KV_CDECL writes_past_end(kv::FormatRequest* r) {
  writes_right(r);
  // The field itself is right, so the stray byte is the only fault. Offset width + 2 is the third
  // byte past the end, hence the finding of up to 3 bytes, though the two between stay untouched.
  r->output[r->width + 2] = ' ';
  return 0;
}

uint32_t KV_CDECL writes_before(kv::FormatRequest* r) {
  writes_right(r);
  r->output[-1] = ' ';
  return 0;
}

uint32_t KV_CDECL changes_value(kv::FormatRequest* r) {
  writes_right(r);
  *r->value = 1.0;
  return 0;
}

// Makes two faults in one call, to show that the check reports both rather than stopping at the
// first.
uint32_t KV_CDECL wrong_length_and_status(kv::FormatRequest* r) {
  writes_right(r);
  r->result_length = r->width - 1;
  return 0x8001d815;
}

// Claims a full field without writing one, so the check's own filler, shown as ZZZ, is what
// remains.
uint32_t KV_CDECL leaves_field(kv::FormatRequest* r) {
  r->result_length = r->width;
  return 0;
}

// The value is 2.0 so that the 1.0 stored by changes_value shows up as a change; members not set
// here keep their defaults.
kvtest::Case three_wide_seven() {
  kvtest::Case c;
  c.width = 3;
  c.field = "  7";
  c.value_bits = kvhost::bits_of(2.0);
  return c;
}

TEST(CaseCheck, PassesOnlyWhenEverythingMatches) {
  kvtest::Case c = three_wide_seven();
  // An empty string is the passing result; otherwise the string describes what differed.
  EXPECT_EQ(kvtest::run_case(writes_right, c), "");

  struct Fault {
    kv::LayoutRoutine routine;
    const char* finding;
  };
  const Fault faults[] = {
      {writes_past_end, "wrote up to 3 bytes past the field"},
      {writes_before, "wrote up to 1 bytes before the field"},
      {changes_value, "value changed from bits:4000000000000000 to bits:3ff0000000000000"},
      {wrong_length_and_status, "status expected 00000000 got 8001d815"},
      {wrong_length_and_status, "result_length 2, expected 3"},
      {leaves_field, "expected [\xe2\x90\xa3\xe2\x90\xa3" "7] got [ZZZ]"},
  };
  for (const Fault& f : faults) {
    std::string diff = kvtest::run_case(f.routine, c);
    EXPECT_NE(diff.find(f.finding), std::string::npos) << diff;
  }
}

TEST(CaseCheck, ExpectedStatusAndFieldMustBothMatch) {
  kvtest::Case c = three_wide_seven();
  c.status = 0x8001d815;
  // The field is right here, so the status alone must fail the case; below, the status agrees
  // again and only the last byte of the field differs.
  EXPECT_NE(kvtest::run_case(writes_right, c).find("status expected 8001d815 got 00000000"),
            std::string::npos);
  c.status = 0;
  c.field = "  8";
  EXPECT_NE(kvtest::run_case(writes_right, c), "");
}

}  // namespace
