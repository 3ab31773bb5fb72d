// The field primitives, tested directly on fields with guard bytes around.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "text/field.h"
#include "text/number.h"

namespace {

// int_to_text answers whether the number fits.
constexpr bool kFits = true, kNoFit = false;

// A field of `width` bytes with guard bytes before and after it.
struct Guarded {
  // The guard in front catches writes up to eight bytes before the field. The guard behind runs to
  // the end of the array, so with a 12-byte field it covers 236 bytes.
  static constexpr int kGuard = 8;
  // A field wider than 240 bytes has fewer than eight guard bytes behind it, and one wider than
  // 248 would make the constructor's fill run off the array.
  uint8_t bytes[256];
  int width;
  // The default fill '#' differs from the guard byte and from the blanks, digits and stars the
  // primitives write, so a byte left untouched shows up in text().
  explicit Guarded(int w, uint8_t fill = '#') : width(w) {
    std::memset(bytes, 0xA5, sizeof bytes);
    std::memset(bytes + kGuard, fill, w);
  }
  // The field is exactly as wide as the text, so a single byte written past the text already lands
  // in the guard.
  explicit Guarded(const std::string& text) : Guarded(static_cast<int>(text.size())) {
    std::memcpy(field(), text.data(), text.size());
  }
  uint8_t* field() { return bytes + kGuard; }
  std::string text() const { return std::string(reinterpret_cast<const char*>(bytes + kGuard), width); }
  bool guards_intact() const {
    for (int i = 0; i < kGuard; ++i)
      if (bytes[i] != 0xA5) return false;
    for (int i = kGuard + width; i < static_cast<int>(sizeof bytes); ++i)
      if (bytes[i] != 0xA5) return false;
    return true;
  }
};

struct PutNumberCase {
  double value;
  int width;
  int mode;
  const char* written;  // bytes written, in order
};

TEST(PutNumber, WritesByModeAndValue) {
  const PutNumberCase cases[] = {
      {5, 2, 0, "5"},          {16, 2, 0, "16"},      {2004, 4, 0, "2004"},
      {5, 4, 0, "  5"},        {5, 2, 1, " 5"},       {9, 2, 0, "9"},
      {9.5, 2, 0, " 9"},       {-0.5, 2, 0, " 0"},    {7, 2, 2, "7"},
      {7, 2, 3, "7"},          {7, 2, 5, " 7"},       {7, 2, -1, " 7"},
      {0, 2, 0, "0"},          {10, 2, 0, "10"},      {12345, 4, 0, "****"},
      {-7, 2, 0, "-7"},        {99.9, 2, 0, "99"},    {5, 4, 1, "   5"},
      {0, 1, 0, ""},           {2004, 4, 4, "2004"},  {3, 4, 4, "   3"},
  };
  for (const auto& c : cases) {
    Guarded g(12, '#');
    uint8_t* pos = g.field();
    kv::put_number(pos, c.value, c.width, c.mode);
    const std::string expected = c.written;
    SCOPED_TRACE(testing::Message() << c.value << " width " << c.width << " mode " << c.mode);
    // put_number moves the caller's pointer past what it wrote, so the distance moved is the
    // number of bytes used, which may be less than the width.
    EXPECT_EQ(pos - g.field(), static_cast<long>(expected.size()));
    EXPECT_EQ(g.text().substr(0, expected.size()), expected);
    // The byte right after the expected text must still be the fill, which catches a write that
    // goes further than the pointer was moved.
    EXPECT_EQ(g.text()[expected.size()], '#');
    EXPECT_TRUE(g.guards_intact());
  }
}

// A single digit in mode 0 gives up one place, so width 0 would come to -1. That must count as no
// places: the pointer stays put and no byte changes.
TEST(PutNumber, ModeThatDropsBelowZeroUsesNoPlaces) {
  Guarded g(4);
  uint8_t* pos = g.field();
  kv::put_number(pos, 3, 0, 0);
  EXPECT_EQ(pos, g.field());
  EXPECT_EQ(g.text(), "####");
  EXPECT_TRUE(g.guards_intact());
}


// The quick path writes what put_number writes wherever it answers, and
// stays within the number's width; where it declines it writes nothing.
// Values around each of its limits, the limits themselves, -0, fractions,
// infinities and a not-a-number.
TEST(QuickNumber, SameBytesAsPutNumberOrDeclines) {
  std::vector<double> values = {-0.0, -0.5, -1, -10, 0.0, 1e-300, 0.5, 8.999, 9.0, 9.0000001,
                                9.5, 9.999, 10, 99, 99.999, 100, 100.5, 999.99, 1000, 9999,
                                9999.999, 10000, 12345, 1e300, 2147483648.0,
                                __builtin_inf(), -__builtin_inf(), __builtin_nan("")};
  for (double v = 0; v <= 120; v += 0.25) values.push_back(v);
  for (double v = 0; v <= 10100; v += 7.5) values.push_back(v);
  const int widths[] = {1, 2, 3, 4, 5};
  const int modes[] = {0, 1, 2, 3};
  int answered = 0;
  for (double v : values)
    for (int width : widths)
      for (int mode : modes) {
        SCOPED_TRACE(testing::Message() << v << " width " << width << " mode " << mode);
        Guarded quick(12, '#');
        // A negative answer means the quick path declines; otherwise the answer is the number of
        // bytes used, comparable with how far put_number moves its pointer.
        const int used = kv::quick_number(quick.field(), v, width, mode);
        EXPECT_TRUE(quick.guards_intact());
        if (used < 0) {
          EXPECT_EQ(quick.text(), std::string(12, '#'));
          continue;
        }
        ++answered;
        Guarded slow(12, '#');
        uint8_t* pos = slow.field();
        kv::put_number(pos, v, width, mode);
        EXPECT_EQ(used, pos - slow.field());
        EXPECT_EQ(quick.text().substr(0, used), slow.text().substr(0, used));
        // Bytes between the count used and the width are left unchecked, so the quick path may
        // write there: a 5 in width 2, mode 0 uses one byte, and the second may hold anything.
        // Bytes from the width on must be untouched.
        EXPECT_EQ(quick.text().substr(width), std::string(12 - width, '#'));
      }
  // The quick path serves the usual days, months and years.
  EXPECT_GT(answered, 1000);
}

// The whole-number quick path (two-digit years) against put_number on the
// same number as a double.
TEST(QuickNumber, WholeNumbersAsTheirDoubles) {
  // The lowest value is written as a subtraction because 2147483648 does not fit an int, so
  // negating that literal would not give an int.
  for (int32_t n : {-2147483647 - 1, -100, -99, -9, -1, 0, 1, 9, 10, 42, 99, 100, 101, 2147483647}) {
    for (int mode : {0, 2}) {
      SCOPED_TRACE(testing::Message() << n << " mode " << mode);
      Guarded quick(12, '#');
      const int used = kv::quick_whole_number(quick.field(), n);
      EXPECT_TRUE(quick.guards_intact());
      if (used < 0) {
        // Declining is allowed outside 0 to 99 only; each two-digit year has to be answered by the
        // quick path itself.
        EXPECT_TRUE(n < 0 || n > 99);
        EXPECT_EQ(quick.text(), std::string(12, '#'));
        continue;
      }
      Guarded slow(12, '#');
      uint8_t* pos = slow.field();
      // Width 2 is fixed here, and both modes drop a place for 0 to 9, so one quick answer must
      // match put_number in either mode: 9 gives "9" and 10 gives "10".
      kv::put_number(pos, n, 2, mode);
      EXPECT_EQ(used, pos - slow.field());
      EXPECT_EQ(quick.text().substr(0, used), slow.text().substr(0, used));
      EXPECT_EQ(quick.text().substr(2), std::string(10, '#'));
    }
  }
}
struct IntToTextCase {
  int32_t value;
  int width;
  const char* field;
  uint32_t status;
};

// Numbers are set to the right with blanks before them, and a minus sign takes a place of its own:
// -10 fits width 3 but turns width 2 into "**". A number that does not fit fills the whole field
// with stars, so no cut-off digits can pass for a number.
TEST(IntToText, FitsOrFillsWithStars) {
  const IntToTextCase cases[] = {
      {42, 4, "  42", kFits},        {-7, 3, " -7", kFits},
      {12345, 4, "****", kNoFit},  {0, 1, "0", kFits},
      {100, 3, "100", kFits},        {1000, 3, "***", kNoFit},
      {-10, 3, "-10", kFits},        {-10, 2, "**", kNoFit},
      {-1, 1, "*", kNoFit},        {-9, 2, "-9", kFits},
      {2147483647, 10, "2147483647", kFits},
      {2147483647, 9, "*********", kNoFit},
      {-2147483647 - 1, 11, "-2147483648", kFits},
      {-2147483647 - 1, 10, "**********", kNoFit},
      {7, 10, "         7", kFits},   {99, 2, "99", kFits},
      {123456789, 9, "123456789", kFits},
  };
  for (const auto& c : cases) {
    Guarded g(c.width);
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.width);
    EXPECT_EQ(kv::int_to_text(c.value, g.field(), c.width), c.status);
    EXPECT_EQ(g.text(), c.field);
    EXPECT_TRUE(g.guards_intact());
  }
}

// There is no room even for a star, so the refusal shows in the answer alone.
TEST(IntToText, WidthZeroWritesNothing) {
  Guarded g(0);
  EXPECT_EQ(kv::int_to_text(5, g.field(), 0), kNoFit);
  EXPECT_TRUE(g.guards_intact());
}

struct JustifyCase {
  const char* before;
  char how;
  const char* after;
  // Content runs from the first to the last nonblank byte, inner blanks included, so "a b c " has
  // length 5.
  int content_length;
  // Counted after the move: "abc" set to the right in ten bytes starts at 7. A blank field reports
  // 0 for both.
  int content_start;
};

// Letters work in either case, and a letter other than L, C or R moves nothing but still reports
// the content. Centring puts half the spare blanks in front, rounded down: three bytes in ten
// leave seven spare, so three go before and four after.
TEST(JustifyField, MovesContent) {
  const JustifyCase cases[] = {
      {"abc       ", 'C', "   abc    ", 3, 3},
      {"abc       ", 'c', "   abc    ", 3, 3},
      {"  abc     ", 'R', "       abc", 3, 7},
      {"  abc     ", 'r', "       abc", 3, 7},
      {"  abc     ", 'L', "abc       ", 3, 0},
      {"  abc     ", 'l', "abc       ", 3, 0},
      {"  abc     ", 'N', "  abc     ", 3, 2},
      {"  abc     ", 'x', "  abc     ", 3, 2},
      {"   a b", 'R', "   a b", 3, 3},
      {"   a b", 'L', "a b   ", 3, 0},
      {"          ", 'R', "          ", 0, 0},
      {"a b c ", 'r', " a b c", 5, 1},
      {" ab  ", 'C', " ab  ", 2, 1},
      {"ab   ", 'C', " ab  ", 2, 1},
  };
  for (const auto& c : cases) {
    Guarded g{std::string(c.before)};
    // No case expects -1, so an output that justify_field failed to set would be noticed.
    int32_t length = -1, start = -1;
    SCOPED_TRACE(testing::Message() << "'" << c.before << "' " << c.how);
    kv::justify_field(g.field(), g.width, c.how, &length, &start);
    EXPECT_EQ(g.text(), c.after);
    EXPECT_EQ(length, c.content_length);
    EXPECT_EQ(start, c.content_start);
    EXPECT_TRUE(g.guards_intact());
  }
}

TEST(JustifyField, OutputsMayBeNull) {
  Guarded g{std::string("ab  ")};
  kv::justify_field(g.field(), g.width, 'R', nullptr, nullptr);
  EXPECT_EQ(g.text(), "  ab");
  kv::justify_field(g.field(), 0, 'r', nullptr, nullptr);
  EXPECT_TRUE(g.guards_intact());
}

// The answer counts the bytes copied without the padding, and text too long for the field is cut.
// A null source counts as empty whatever its length says, so the field is blanked and the answer
// is 0.
TEST(CopyPadded, BlankPaddedMode) {
  Guarded g(6);
  EXPECT_EQ(kv::copy_padded(reinterpret_cast<const uint8_t*>("abc"), 3, g.field(), 6), 3);
  EXPECT_EQ(g.text(), "abc   ");
  Guarded longer(4);
  EXPECT_EQ(kv::copy_padded(reinterpret_cast<const uint8_t*>("abcdefgh"), 8, longer.field(), 4), 4);
  EXPECT_EQ(longer.text(), "abcd");
  Guarded none(3);
  EXPECT_EQ(kv::copy_padded(nullptr, 5, none.field(), 3), 0);
  EXPECT_EQ(none.text(), "   ");
  EXPECT_TRUE(g.guards_intact() && longer.guards_intact() && none.guards_intact());
}

// A negative size selects this mode, and its magnitude is the room including the closing zero: -5
// leaves four bytes of text, -1 leaves none.
TEST(CopyPadded, ZeroTerminatedMode) {
  Guarded g(5);
  EXPECT_EQ(kv::copy_padded(reinterpret_cast<const uint8_t*>("abcdef"), 6, g.field(), -5), 4);
  EXPECT_EQ(g.text(), std::string("abcd\0", 5));
  Guarded one(1);
  EXPECT_EQ(kv::copy_padded(reinterpret_cast<const uint8_t*>("abc"), 3, one.field(), -1), 0);
  EXPECT_EQ(one.text(), std::string("\0", 1));
  Guarded none(1);
  // The field is one byte wide although the size allows four, so the guards also show that nothing
  // is written after the closing zero.
  EXPECT_EQ(kv::copy_padded(nullptr, 3, none.field(), -4), 0);
  EXPECT_EQ(none.text(), std::string("\0", 1));
  EXPECT_TRUE(g.guards_intact() && one.guards_intact() && none.guards_intact());
}

// The source must be read as it was before the copy. Copying forward byte by byte to a place two
// further on would repeat "ab" instead of giving "abcde". The sixth byte of each target is
// padding, which is why a blank stands before "gh" in the second result.
TEST(CopyPadded, OverlappingRanges) {
  Guarded g{std::string("abcdefgh")};
  EXPECT_EQ(kv::copy_padded(g.field(), 5, g.field() + 2, 6), 5);
  EXPECT_EQ(g.text(), "ababcde ");
  Guarded h{std::string("abcdefgh")};
  EXPECT_EQ(kv::copy_padded(h.field() + 2, 5, h.field(), 6), 5);
  EXPECT_EQ(h.text(), "cdefg gh");
  EXPECT_TRUE(g.guards_intact() && h.guards_intact());
}

TEST(MoveBytes, EitherDirectionAndEmpty) {
  Guarded g{std::string("abcdefgh")};
  // The source comes first and the target second, the reverse of memmove.
  kv::move_bytes(g.field(), g.field() + 3, 5);
  EXPECT_EQ(g.text(), "abcabcde");
  Guarded h{std::string("abcdefgh")};
  kv::move_bytes(h.field() + 3, h.field(), 5);
  EXPECT_EQ(h.text(), "defghfgh");
  kv::move_bytes(h.field(), h.field() + 1, 0);
  // A negative count must do nothing; turned into an unsigned size it would become a huge one.
  kv::move_bytes(h.field(), h.field() + 1, -3);
  EXPECT_EQ(h.text(), "defghfgh");
  EXPECT_TRUE(g.guards_intact() && h.guards_intact());
}

TEST(ReplaceByte, FirstLengthBytesOnly) {
  Guarded g{std::string("a b c d")};
  // The new byte comes before the one it replaces. The blanks at 1 and 3 lie within the first four
  // bytes and change; the one at 5 stays.
  kv::replace_byte(g.field(), 4, '_', ' ');
  EXPECT_EQ(g.text(), "a_b_c d");
  kv::replace_byte(nullptr, 4, '_', ' ');
  kv::replace_byte(g.field(), 0, '_', ' ');
  EXPECT_EQ(g.text(), "a_b_c d");
  EXPECT_TRUE(g.guards_intact());
}

TEST(CutTowardZero, WholeNumbersAndRemainders) {
  const double cases[][2] = {
      {2.9, 2.0},   {-2.9, -2.0},  {-0.5, -0.0}, {0.0, 0.0},  {1e15 + 0.5, 1e15},
      {4503599627370496.0, 4503599627370496.0},   {-7.0, -7.0}, {0.9999999999999999, 0.0},
  };
  // The comparison treats -0.0 and 0.0 as equal, so the sign of a zero result is not checked here.
  for (const auto& c : cases) EXPECT_EQ(kv::cut_toward_zero(c[0]), c[1]) << c[0];
  // The remainder keeps the sign of the number divided, so one second before day 0 stays -1 and
  // does not become 86399.
  EXPECT_EQ(kv::remainder_of(-1.0, 86400.0), -1.0);
  EXPECT_EQ(kv::remainder_of(90000.5, 86400.0), 3600.5);
  EXPECT_EQ(kv::remainder_of(30605.25, 3600.0), 1805.25);
  // Values beyond the 32-bit range stop at its nearest limit. A plain cast of such a double is
  // undefined in C++.
  EXPECT_EQ(kv::cut_to_int(1e12), 2147483647);
  EXPECT_EQ(kv::cut_to_int(-1e12), -2147483647 - 1);
  EXPECT_EQ(kv::cut_to_int(-3.7), -3);
}

}  // namespace
