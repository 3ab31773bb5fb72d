// The VALUE field of a batch request line: the parser reads plain decimal
// numbers with std::from_chars and leaves every other spelling to strtod.
// These tests hold it to strtod itself, on both builds: for every field,
// the line is accepted exactly when strtod reads the whole field, and with
// the same double, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/batch_line/batch_line.h"

namespace {

using kvcli::BatchRequest;
using kvcli::parse_batch_line;

// What strtod makes of the whole field, as the parser read it before.
bool strtod_whole(const std::string& field, double* out) {
  if (field.empty() || field.find('\0') != std::string::npos) return false;
  char* end = nullptr;
  *out = std::strtod(field.c_str(), &end);
  return end == field.c_str() + field.size();
}

struct Sequence {
  uint64_t state = 0x9e3779b97f4a7c15ull;
  uint64_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 11;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  double unit() { return static_cast<double>(next()) / 9007199254740992.0; }
};

std::vector<std::string> value_fields() {
  std::vector<std::string> v = {
      "0", "-0", "+0", "0.0", "-0.0", ".5", "5.", "-.5e1", "1E5", "1e+5", "1e-5", "00012",
      "16238", "16238.25", "-138054", "6589335", "1403078405.25", "+5", "0x1p4", "0X1.8p3",
      "-0x.8p1", "0x", "0xg", "1e400", "-1e400", "1e-400", "-1e-400", "5e-324", "2e-324",
      "3e-324", "4.9406564584124654e-324", "2.2250738585072011e-308",
      "2.2250738585072012e-308", "2.2250738585072014e-308", "1.7976931348623157e308",
      "1.7976931348623158e308", "1.7976931348623159e308", "nan", "NAN", "nan(123)", "nan()",
      "-nan", "nan(0x84b56)", "inf", "-Inf", "+inf", "INFINITY", "-infinity", "infinit",
      "9007199254740993", "9007199254740993.0000000001", "16238.499999999999999999999999",
      "1.00000000000000011102230246251565404236316680908203125",
      "1.00000000000000011102230246251565404236316680908203124",
      "1.00000000000000011102230246251565404236316680908203126",
      "123456789012345678901234567890", "1e0000000000000000000000005", "1e-0000000000000005",
      "1e99999999999999999999", "1e-99999999999999999999", "0e99999999999999999999",
      "\v5", "\f7", "\r9", "1e", "1e+", "e5", "--5", "-", ".", "-.", "+", "1.2.3",
      "5d", "in", "nanx", "infx", "1_0", "0,5", "1e5.5", "0x1p", "1e-", std::string("5\0", 2),
      std::string(300, '1'), "0." + std::string(320, '0') + "1", "1" + std::string(310, '0'),
      "." + std::string(200, '1'), std::string(4000, '9'),
  };
  Sequence s;
  // Decimal spellings of every shape: signs, points anywhere, exponents of
  // every size, many digits.
  for (int i = 0; i < 60000; ++i) {
    std::string t;
    const int n = 1 + s.below(i % 10 == 0 ? 60 : 22);
    for (int k = 0; k < n; ++k) t += static_cast<char>('0' + s.below(10));
    if (s.below(10) < 7) t.insert(static_cast<size_t>(s.below(n + 1)), ".");
    if (s.below(10) < 4) {
      t += s.below(2) ? "e" : "E";
      const int sign = s.below(3);
      if (sign == 1) t += "+";
      if (sign == 2) t += "-";
      t += std::to_string(s.below(i % 7 == 0 ? 400 : 40));
    }
    if (s.below(2)) t = "-" + t;
    v.push_back(t);
  }
  // Doubles printed near their shortest text, one digit changed: the cases
  // where a reader must round right.
  for (int i = 0; i < 40000; ++i) {
    const double d = std::ldexp(s.unit() + 0.5, s.below(120) - 60) * (s.below(2) ? 1 : -1);
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", 15 + s.below(6), d);
    std::string t = text;
    const size_t digit = t.find_last_of("0123456789", t.find_first_of("eE"));
    if (digit != std::string::npos && s.below(2)) t[digit] = static_cast<char>('0' + s.below(10));
    v.push_back(t);
  }
  // Whole and fractional day and second counts as the tool's users write
  // them.
  for (int i = 0; i < 20000; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", s.below(7), (s.unit() - 0.3) * 2e9);
    v.push_back(text);
  }
  return v;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(BatchLine, ValuesAreTheDoublesStrtodReads) {
  int mismatches = 0;
  for (const std::string& field : value_fields()) {
    const std::string line = "HUNDFDT 30 2 " + field;
    if (field.find_first_of(" \t") != std::string::npos || line.size() > kvcli::kBatchLineLimit) {
      ADD_FAILURE() << "not one field of a line: " << field.substr(0, 80);
      continue;
    }
    BatchRequest request{};
    std::string reason;
    const bool parsed = parse_batch_line(line.data(), line.size(), &request, &reason);
    double want = 0;
    const bool readable = strtod_whole(field, &want);
    bool differs = parsed != readable;
    if (!differs && parsed) {
      // Not-a-numbers: the same bits too (strtod keeps a payload).
      differs = !same_bits(request.value, want);
    }
    if (differs && ++mismatches <= 10) {
      ADD_FAILURE() << "field \"" << field.substr(0, 80) << "\": parsed " << parsed << " ("
                    << std::hexfloat << request.value << "), strtod " << readable << " (" << want
                    << ")";
    }
    if (!parsed) {
      EXPECT_FALSE(reason.empty()) << field.substr(0, 80);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The other fields around the value, and the line limit, on both paths of
// the value.
TEST(BatchLine, FieldsAroundTheValue) {
  struct Case {
    std::string line;
    bool ok;
    int32_t width;
    int32_t decimals;
    double value;
  };
  const Case cases[] = {
      {"HUNDFDD 11 0 16238", true, 11, 0, 16238.0},
      {"\tHUNDFDD\t11  0 \t16238.5 \t\r", true, 11, 0, 16238.5},
      {"HUNDFDD 11 -3 +16238", true, 11, -3, 16238.0},
      {"HUNDFDD 11 0 0x10", true, 11, 0, 16.0},
      {"HUNDFDD 1000 2147483647 -0", true, 1000, 2147483647, -0.0},
      {"HUNDFDD 1001 0 1", false, 0, 0, 0},
      {"HUNDFDD 11 0 16238 x", false, 0, 0, 0},
      {"HUNDFDD 11 0", false, 0, 0, 0},
      {"HUNDFXX 11 0 1", false, 0, 0, 0},
      {"HUNDFDWN 9 0 1", true, 9, 0, 1.0},
      {"HUNDFDWNX 9 0 1", false, 0, 0, 0},
      {"HUNDFD 9 0 1", false, 0, 0, 0},
      {"HUNDFDDD 9 0 1", false, 0, 0, 0},
      {"hundfdd 9 0 1", false, 0, 0, 0},
      {std::string("HUNDFDD\0 9 0 1", 15), false, 0, 0, 0},
      {"HUNDFDD 9 0 123456789012345", true, 9, 0, 123456789012345.0},
      {"HUNDFDD 9 0 -12345678.9012345", true, 9, 0, -12345678.9012345},
      {"HUNDFDD 9 0 1234567890123456", true, 9, 0, 1234567890123456.0},
      {"HUNDFDD 11 0 1" + std::string(4096, ' '), false, 0, 0, 0},
      // Blanks and tabs at every place of an eight-byte word.
      {"HUNDFDD\t\t11\t0\t16238.125", true, 11, 0, 16238.125},
      {"HUNDFDWN  100000 0       -16238", false, 0, 0, 0},
      {"HUNDFDWN 1000\t0\t  -16238", true, 1000, 0, -16238.0},
      {"HUNDFDWN 7 123456789\t-16238.5", true, 7, 123456789, -16238.5},
      {"HUNDFDWN 7 1234567890123 1", false, 0, 0, 0},
      {"HUNDFDD 11 0 16238.1234567890123x", false, 0, 0, 0},
      {"HUNDFDD 11 0 1" + std::string(4096 - 14, ' '), true, 11, 0, 1.0},
  };
  for (const Case& c : cases) {
    BatchRequest request{};
    std::string reason;
    const bool parsed = parse_batch_line(c.line.data(), c.line.size(), &request, &reason);
    EXPECT_EQ(parsed, c.ok) << c.line.substr(0, 40) << ": " << reason;
    if (!parsed || !c.ok) continue;
    EXPECT_EQ(request.width, c.width);
    EXPECT_EQ(request.decimals, c.decimals);
    EXPECT_TRUE(same_bits(request.value, c.value)) << c.line;
  }
}

// Lines put together from pieces of every kind, read by parse_batch_line
// (its one-pass reading first) and by the field-by-field reading alone: the
// same answer and the same request on every line.
TEST(BatchLine, OnePassReadingAgreesWithTheFieldReading) {
  const std::string pieces[] = {
      "HUNDFDD", "HUNDFDWN", "HUNDFDT", "HUNDFD", "HUNDFDDX", "hundfmn", "x", "11", "1", "1000",
      "1001", "0", "00011", "+11", "-11", "9999", "12345", "2", "-2", "+2", "123456789",
      "1234567890", "-2147483648", "2147483648", "-", "16238", "-16238.25", "1e5", "nan",
      "0x10", "1.5.", ".", "16238.1234567890123", "\r", "\v", std::string("\0", 1), "a1", "1a",
  };
  const char* const gaps[] = {" ", "\t", "  ", " \t ", "", "\r"};
  Sequence s;
  int mismatches = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string line;
    if (s.below(4) == 0) line += gaps[s.below(4)];
    const int fields = 2 + s.below(4);
    for (int k = 0; k < fields; ++k) {
      if (k > 0) line += gaps[s.below(10) < 8 ? s.below(2) : s.below(6)];
      line += pieces[s.below(sizeof pieces / sizeof pieces[0])];
    }
    if (s.below(4) == 0) line += gaps[s.below(6)];
    BatchRequest a{}, b{};
    std::string reason_a, reason_b;
    const bool ok_a = parse_batch_line(line.data(), line.size(), &a, &reason_a);
    const bool ok_b = kvcli::parse_batch_fields(line.data(), line.size(), &b, &reason_b);
    const bool same = ok_a == ok_b &&
                      (!ok_a || (a.format == b.format && a.width == b.width &&
                                 a.decimals == b.decimals && same_bits(a.value, b.value))) &&
                      reason_a == reason_b;
    if (!same && ++mismatches <= 10) {
      ADD_FAILURE() << "line \"" << line << "\": " << ok_a << " " << reason_a << " / " << ok_b
                    << " " << reason_b;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
