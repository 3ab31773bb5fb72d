#include "cli/batch_line/batch_line.h"

#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "host/format_names.h"
#include "contract/host_abi.h"

namespace kvcli {

namespace {

struct Field {
  const char* start;
  size_t length;
};

// The field scan and the name lookup read bytes as words, lowest address
// in the lowest byte.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the line is read as little-endian words");

bool is_space(char c) { return c == ' ' || c == '\t'; }

// The marks of the blanks and tabs in a word of eight bytes: a byte of
// w ^ pattern is zero where w holds the pattern's byte, and
// (x - 0x01...) & ~x & 0x80... marks the lowest zero byte of x exactly (a
// borrow can only mark bytes above it), so the lowest mark of either
// pattern is the first blank or tab. Zero bytes are neither.
inline uint64_t space_marks(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  const uint64_t blanks = w ^ (kOnes * ' ');
  const uint64_t tabs = w ^ (kOnes * '\t');
  return ((blanks - kOnes) & ~blanks & kHighs) | ((tabs - kOnes) & ~tabs & kHighs);
}

// The end of the field that starts at p: the first blank or tab, or end.
// Eight bytes at a time while eight remain; the last few bytes of a line of
// eight or more are read as the line's last eight bytes, those before p
// shifted out.
const char* field_end(const char* line, const char* p, const char* end) {
  while (end - p >= 8) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    const uint64_t marks = space_marks(w);
    if (marks != 0) return p + (__builtin_ctzll(marks) >> 3);
    p += 8;
  }
  if (p == end) return p;
  if (end - line >= 8) {
    uint64_t w;
    std::memcpy(&w, end - 8, sizeof w);
    const uint64_t marks = space_marks(w >> (8 * (8 - (end - p))));
    return marks != 0 ? p + (__builtin_ctzll(marks) >> 3) : end;
  }
  while (p != end && !is_space(*p)) ++p;
  return p;
}

// The field for a reason: quoted, long ones shortened, control bytes shown
// as "?" so that the reason stays one line.
std::string quoted(const Field& f) {
  constexpr size_t kShown = 40;
  std::string out = "\"";
  const size_t n = f.length < kShown ? f.length : kShown;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(f.start[i]);
    out += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
  }
  if (f.length > kShown) out += "...";
  return out + "\"";
}

// An optionally signed decimal integer that fits 32 bits.
bool parse_int32(const Field& f, int64_t low, int64_t high, int32_t* out) {
  size_t i = 0;
  bool negative = false;
  if (i < f.length && (f.start[i] == '-' || f.start[i] == '+')) negative = f.start[i++] == '-';
  if (i == f.length) return false;
  int64_t value = 0;
  for (; i < f.length; ++i) {
    const char c = f.start[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > 4294967296LL) return false;
  }
  if (negative) value = -value;
  if (value < low || value > high) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

bool is_int(const Field& f) {
  size_t i = 0;
  if (i < f.length && (f.start[i] == '-' || f.start[i] == '+')) ++i;
  if (i == f.length) return false;
  for (; i < f.length; ++i) {
    if (f.start[i] < '0' || f.start[i] > '9') return false;
  }
  return true;
}

// The format names as 8-byte words, zero after the name, with their
// lengths: a field is looked up with one load and a compare per format.
struct NameWord {
  uint64_t word;
  size_t length;
};

struct NameWords {
  NameWord names[kv::kFormatCount];
};

NameWords make_name_words() {
  NameWords t{};
  for (int k = 0; k < kv::kFormatCount; ++k) {
    const char* name = kvhost::format_name(k);
    t.names[k].length = std::strlen(name);
    std::memcpy(&t.names[k].word, name, t.names[k].length);
  }
  return t;
}

// The field's bytes are loaded as one word when the line holds eight bytes
// from its start (the bytes after the field masked off), else copied.
int find_format(const Field& f, const char* line_end) {
  static const NameWords kWords = make_name_words();
  if (f.length == 0 || f.length > sizeof(uint64_t)) return -1;
  uint64_t word = 0;
  if (line_end - f.start >= static_cast<ptrdiff_t>(sizeof word)) {
    std::memcpy(&word, f.start, sizeof word);
    word &= ~uint64_t{0} >> (64 - 8 * f.length);  // the name's bytes come first in memory
  } else {
    std::memcpy(&word, f.start, f.length);
  }
  for (int k = 0; k < kv::kFormatCount; ++k) {
    if (kWords.names[k].word == word && kWords.names[k].length == f.length) return k;
  }
  return -1;
}

// strtod on the whole field: it must read every byte. The field is copied
// so that strtod sees a zero byte at its end and nothing beyond; a field is
// at most a line, so the copy fits the stack.
bool strtod_field(const Field& f, double* out) {
  char text[kBatchLineLimit + 1];
  if (f.length > kBatchLineLimit) return false;
  std::memcpy(text, f.start, f.length);
  text[f.length] = '\0';
  if (std::memchr(text, '\0', f.length) != nullptr) return false;
  char* end = nullptr;
  *out = std::strtod(text, &end);
  return end != text && static_cast<size_t>(end - text) == f.length;
}

// The number of a VALUE field, the double strtod reads from it. A decimal
// number (an optional "-", digits with an optional point, an optional
// exponent) whose value is a finite double goes through std::from_chars,
// which reads it without a copy, a locale or errno, and rounds to the
// nearest double as strtod does; everything else (a "+", hexadecimal,
// infinities and not-a-numbers with their payloads, leading white space
// strtod skips, values beyond the doubles, whose ends strtod decides) is
// left to strtod itself. tests/batch_line_test.cpp holds the two to the
// same doubles on both builds.
//
// The shortest decimal numbers, up to 15 digits with an optional point and
// no exponent (day and second counts as they are usually written), are
// read here first: their digits make a whole number below 2^53, exact as a
// double, and its quotient by a power of ten up to 10^15, also exact, is
// rounded once by the division, to the double nearest the decimal value,
// which is the double strtod reads.
bool short_decimal(const char* p, const char* last, bool negative, double* out) {
  static const double kTens[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (last - p > 16) return false;
  // Up to nine whole digits in one word: the usual day or second count.
  const char* const start = p;
  const char* const nine = last - p > 9 ? p + 9 : last;
  uint32_t first = 0;  // the first nine digits
  unsigned d;
  while (p != nine && (d = static_cast<unsigned>(*p) - '0') <= 9) {
    first = first * 10 + d;
    ++p;
  }
  int first_count = static_cast<int>(p - start);
  uint32_t second = 0;  // the digits after the first nine, up to six
  int second_count = 0;
  int after_point = 0;  // digits after the point
  if (p != last) {
    // A point, or more digits: the rest one byte at a time.
    bool point = false;
    for (; p != last; ++p) {
      d = static_cast<unsigned>(*p) - '0';
      if (d > 9) {
        if (*p != '.' || point) return false;
        point = true;
        continue;
      }
      after_point += point ? 1 : 0;
      if (first_count < 9) {
        first = first * 10 + d;
        ++first_count;
      } else if (second_count < 6) {
        second = second * 10 + d;
        ++second_count;
      } else {
        return false;
      }
    }
  }
  if (first_count == 0) return false;
  // first * 10^second_count and second convert exactly and their sum, below
  // 10^15, is exact too; the 32-bit build converts each in one instruction.
  double value = static_cast<double>(static_cast<int32_t>(first)) * kTens[second_count] +
                 static_cast<double>(static_cast<int32_t>(second));
  if (after_point > 0) value /= kTens[after_point];
  *out = negative ? -value : value;
  return true;
}

bool parse_double(const Field& f, double* out) {
  const char* first = f.start;
  const char* last = f.start + f.length;
  const bool negative = first != last && *first == '-';
  const char* digits = negative ? first + 1 : first;
  if (short_decimal(digits, last, negative, out)) return true;
  if (digits != last && ((*digits >= '0' && *digits <= '9') || *digits == '.')) {
    double value = 0;
    const std::from_chars_result r =
        std::from_chars(first, last, value, std::chars_format::general);
    if (r.ec == std::errc() && r.ptr == last) {
      *out = value;
      return true;
    }
  }
  return strtod_field(f, out);
}

}  // namespace

std::string batch_line_too_long() {
  return "line longer than " + std::to_string(kBatchLineLimit) +
         " bytes, the limit for a request line";
}

namespace {

// Up to eight digits and nothing else, the count bytes before end (the
// line holds eight bytes before end): the whole number, read as one word.
// The bytes before the digits are taken as leading zeros, then each pair,
// quad and octet of digits is put together by one product (Lemire's
// method). The number is below 10^8, so the double is exact, as strtod's.
inline bool eight_digits(const char* end, int count, double* out) {
  if (count == 0) return false;
  constexpr uint64_t kZeros = 0x3030303030303030ull;
  constexpr uint64_t kHighNibbles = 0xf0f0f0f0f0f0f0f0ull;
  uint64_t w;
  std::memcpy(&w, end - 8, sizeof w);
  const uint64_t mine = ~uint64_t{0} << (8 * (8 - count));  // the digits' bytes
  w = (w & mine) | (kZeros & ~mine);
  // Every byte 0x30 to 0x39: high nibble 3, and still 3 after adding 6.
  if ((w & kHighNibbles) != kZeros || ((w + 0x0606060606060606ull) & kHighNibbles) != kZeros) {
    return false;
  }
  uint64_t v = w - kZeros;  // the first digit in the lowest byte
  v = (v * 10) + (v >> 8);
  v = (((v & 0x000000ff000000ffull) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000ff000000ffull) * (1 + (10000ull << 32)))) >>
      32;
  *out = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
  return true;
}

// The format names by a multiplicative hash of their word (as find_format
// makes it): 32 slots, each holding the word, the length and the format of
// at most one name, with a multiplier chosen once that gives every name a
// slot of its own. A field is looked up with one product and one compare.
struct NameIndex {
  uint64_t multiplier = 0;
  uint64_t words[32] = {};
  size_t lengths[32] = {};
  int formats[32] = {};
};

inline unsigned slot_of(uint64_t word, uint64_t multiplier) {
  return static_cast<unsigned>((word * multiplier) >> 59);
}

NameIndex make_name_index() {
  NameIndex t;
  for (uint64_t k = 0x9e3779b97f4a7c15ull;; k += 2) {
    t = NameIndex{};
    t.multiplier = k;
    bool distinct = true;
    for (int f = 0; f < kv::kFormatCount && distinct; ++f) {
      const char* name = kvhost::format_name(f);
      const size_t n = std::strlen(name);
      uint64_t word = 0;
      std::memcpy(&word, name, n);
      const unsigned slot = slot_of(word, k);
      distinct = t.lengths[slot] == 0;
      t.words[slot] = word;
      t.lengths[slot] = n;
      t.formats[slot] = f;
    }
    if (distinct) return t;
  }
}

// The usual line in one pass, without the field table: FORMAT, a width of
// one to four digits, decimals of one to nine digits with an optional "-",
// and a value that short_decimal reads, separated and surrounded by blanks
// and tabs. It accepts only lines that parse_batch_fields accepts, with the
// same request; any other line (an error, or a rarer spelling such as "+2",
// "0011" or "1e5") it leaves to parse_batch_fields, answering false.
bool parse_usual_line(const char* line, size_t length, BatchRequest* out) {
  static const NameIndex kNames = make_name_index();
  const char* p = line;
  const char* end = line + length;
  if (length > 0 && end[-1] == '\r') --end;
  while (p != end && is_space(*p)) ++p;
  while (end != p && is_space(end[-1])) --end;
  // The shortest usual line, "HUNDFDD 1 0 1", has 13 bytes, so the name's
  // word and the byte after it can be read.
  if (end - p < 13) return false;
  // Every name has seven or eight bytes; a field of another length is not
  // a name, and the field reading says so.
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  size_t name_length = 8;
  if (is_space(p[7])) {
    name_length = 7;
    w &= ~uint64_t{0} >> 8;
  }
  const unsigned slot = slot_of(w, kNames.multiplier);
  if (kNames.words[slot] != w || kNames.lengths[slot] != name_length) return false;
  p += name_length;
  if (!is_space(*p)) return false;
  // Blanks are never the last byte now, so these loops stop before end.
  do ++p;
  while (is_space(*p));
  int32_t width = 0;
  int places = 0;
  for (; p != end && static_cast<unsigned>(*p - '0') <= 9; ++p) {
    if (++places > 4) return false;
    width = width * 10 + (*p - '0');
  }
  if (places == 0 || width < 1 || width > kBatchMaxWidth || p == end || !is_space(*p)) {
    return false;
  }
  do ++p;
  while (is_space(*p));
  const bool negative = *p == '-';
  if (negative) ++p;
  int32_t decimals = 0;
  places = 0;
  for (; p != end && static_cast<unsigned>(*p - '0') <= 9; ++p) {
    if (++places > 9) return false;
    decimals = decimals * 10 + (*p - '0');
  }
  if (places == 0 || p == end || !is_space(*p)) return false;
  do ++p;
  while (is_space(*p));
  // The value is the rest of the line: short_decimal refuses a blank in it.
  const bool value_negative = *p == '-';
  if (value_negative) ++p;
  double value = 0;
  if (end - p <= 8 && eight_digits(end, static_cast<int>(end - p), &value)) {
    if (value_negative) value = -value;
  } else if (!short_decimal(p, end, value_negative, &value)) {
    return false;
  }
  *out = BatchRequest{kNames.formats[slot], width, negative ? -decimals : decimals, value};
  return true;
}

}  // namespace

bool parse_batch_line(const char* line, size_t length, BatchRequest* out, std::string* reason) {
  if (length <= kBatchLineLimit && parse_usual_line(line, length, out)) return true;
  return parse_batch_fields(line, length, out, reason);
}

bool parse_batch_fields(const char* line, size_t length, BatchRequest* out, std::string* reason) {
  if (length > kBatchLineLimit) {
    *reason = batch_line_too_long();
    return false;
  }
  if (length > 0 && line[length - 1] == '\r') --length;
  Field fields[5];
  int count = 0;
  size_t i = 0;
  while (i < length && count < 5) {
    while (i < length && is_space(line[i])) ++i;
    if (i == length) break;
    const size_t start = i;
    i = static_cast<size_t>(field_end(line, line + i, line + length) - line);
    fields[count++] = Field{line + start, i - start};
  }
  if (count == 0) {
    *reason = "empty line; expected FORMAT WIDTH DECIMALS VALUE";
    return false;
  }
  if (count < 4) {
    *reason = "expected FORMAT WIDTH DECIMALS VALUE, got " + std::to_string(count) +
              (count == 1 ? " field" : " fields");
    return false;
  }
  if (count > 4) {
    *reason = "extra text after VALUE: " + quoted(fields[4]);
    return false;
  }
  const int format = find_format(fields[0], line + length);
  if (format < 0) {
    *reason = "unknown format " + quoted(fields[0]);
    return false;
  }
  int32_t width = 0;
  if (!parse_int32(fields[1], 1, kBatchMaxWidth, &width)) {
    *reason = is_int(fields[1]) ? "width " + quoted(fields[1]) + " outside 1 to 1000"
                                : "width " + quoted(fields[1]) + " is not an integer";
    return false;
  }
  int32_t decimals = 0;
  if (!parse_int32(fields[2], INT32_MIN, INT32_MAX, &decimals)) {
    *reason = is_int(fields[2]) ? "decimals " + quoted(fields[2]) + " do not fit 32 bits"
                                : "decimals " + quoted(fields[2]) + " is not an integer";
    return false;
  }
  double value = 0;
  if (!parse_double(fields[3], &value)) {
    *reason = "unreadable number " + quoted(fields[3]);
    return false;
  }
  *out = BatchRequest{format, width, decimals, value};
  return true;
}

}  // namespace kvcli
