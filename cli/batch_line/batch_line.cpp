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

// v with the sign a "-" gave it, by a product, not a branch: the signs of
// a batch's values come in no order, and a branch that guesses them wrong
// costs more than reading the digits. A product by -1 is exact and is the
// negation (0 gives -0, as -v does).
inline double signed_value(double v, bool negative) {
  static const double kSigns[2] = {1.0, -1.0};
  return v * kSigns[negative ? 1 : 0];
}

// Adds the digits from q on to *v, up to stop or the first byte that is
// no digit: where it stopped.
inline const char* add_digits(const char* q, const char* stop, uint32_t* v) {
  uint32_t n = *v;
  unsigned c;
  while (q != stop && (c = static_cast<unsigned>(*q) - '0') <= 9) {
    n = n * 10 + c;
    ++q;
  }
  *v = n;
  return q;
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
  // The first nine digits go to `high`, up to six more to `low`, and the
  // point may come anywhere among them; each run of digits is read by
  // add_digits to a limit known before it starts, so that the 32-bit build
  // keeps the loop in registers.
  const char* point = nullptr;
  uint32_t high = 0;
  const char* q = add_digits(p, last - p > 9 ? p + 9 : last, &high);
  if (q != last && *q == '.') {
    point = q++;
    const ptrdiff_t room = 9 - (point - p);  // high's digits still to come
    q = add_digits(q, last - q > room ? q + room : last, &high);
  }
  const int high_count = static_cast<int>(q - p) - (point != nullptr ? 1 : 0);
  uint32_t low = 0;
  const char* const low_start = q;
  q = add_digits(q, last - q > 6 ? q + 6 : last, &low);
  bool point_in_low = false;
  if (q != last && *q == '.' && point == nullptr) {
    point = q++;
    point_in_low = true;
    const ptrdiff_t room = 6 - (point - low_start);  // low's digits still to come
    q = add_digits(q, last - q > room ? q + room : last, &low);
  }
  // Another byte, a second point, or more than 15 digits.
  if (q != last || high_count == 0) return false;
  const int low_count = static_cast<int>(q - low_start) - (point_in_low ? 1 : 0);
  const int after_point = point != nullptr ? static_cast<int>(last - point - 1) : 0;
  // high * 10^low_count and low convert exactly and their sum, below
  // 10^15, is exact too; the 32-bit build converts each in one instruction.
  double value = static_cast<double>(static_cast<int32_t>(high)) * kTens[low_count] +
                 static_cast<double>(static_cast<int32_t>(low));
  if (after_point > 0) value /= kTens[after_point];
  *out = signed_value(value, negative);
  return true;
}

// The std::from_chars reading of a decimal number that starts with a digit
// or a point after an optional "-": true when it reads every byte to last
// and the value is a finite double.
bool from_chars_whole(const char* first, const char* last, double* out) {
  const char* digits = first != last && *first == '-' ? first + 1 : first;
  if (digits == last || !((*digits >= '0' && *digits <= '9') || *digits == '.')) return false;
  double value = 0;
  const std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != last) return false;
  *out = value;
  return true;
}

bool parse_double(const Field& f, double* out) {
  const char* first = f.start;
  const char* last = f.start + f.length;
  const bool negative = first != last && *first == '-';
  const char* digits = negative ? first + 1 : first;
  if (short_decimal(digits, last, negative, out)) return true;
  if (from_chars_whole(first, last, out)) return true;
  return strtod_field(f, out);
}

}  // namespace

std::string batch_line_too_long() {
  return "line longer than " + std::to_string(kBatchLineLimit) +
         " bytes, the limit for a request line";
}

namespace {

// Up to eight digits and nothing else, the count bytes before end (the
// line holds eight bytes before end), read as words: the whole number. The
// bytes before the digits are taken as leading zeros, then each pair, quad
// and octet of digits is put together by one product (Lemire's method).
// The number is below 10^8, so the double is exact, as strtod's. A 64-bit
// build reads the eight bytes as one word; a 32-bit one as two, so that it
// needs no 64-bit products (each costs it three).
constexpr uint32_t kZeros = 0x30303030u;
constexpr uint32_t kHighNibbles = 0xf0f0f0f0u;

// Bytes other than "0" to "9" in a word: high nibble not 3, or not 3 after
// adding 6 (a byte whose high nibble is 3 has no carry out of it).
inline uint64_t not_digits(uint64_t w) {
  constexpr uint64_t kZeros2 = uint64_t{kZeros} * 0x100000001ull;
  constexpr uint64_t kHighNibbles2 = uint64_t{kHighNibbles} * 0x100000001ull;
  return ((w & kHighNibbles2) ^ kZeros2) | (((w + 0x0606060606060606ull) & kHighNibbles2) ^ kZeros2);
}
inline uint32_t not_digits(uint32_t w) {
  return ((w & kHighNibbles) ^ kZeros) | (((w + 0x06060606u) & kHighNibbles) ^ kZeros);
}

// The number of four digits in a word, the first in the lowest byte.
inline uint32_t four_digits(uint32_t w) {
  uint32_t v = w - kZeros;  // the digits' values
  v = v * 10 + (v >> 8);    // bytes 0 and 2 now hold the pairs, below 100
  return (v & 0xff) * 100 + ((v >> 16) & 0xff);
}

inline bool eight_digits(const char* end, int count, double* out) {
  if (count == 0) return false;
  uint32_t v;
  if (sizeof(void*) >= sizeof(uint64_t)) {
    uint64_t w;
    std::memcpy(&w, end - 8, sizeof w);
    const uint64_t mine = ~uint64_t{0} << (8 * (8 - count));  // the digits' bytes
    w = (w & mine) | (uint64_t{kZeros} * 0x100000001ull & ~mine);
    if (not_digits(w) != 0) return false;
    w -= uint64_t{kZeros} * 0x100000001ull;  // the first digit in the lowest byte
    w = (w * 10) + (w >> 8);
    w = (((w & 0x000000ff000000ffull) * (100 + (1000000ull << 32))) +
         (((w >> 16) & 0x000000ff000000ffull) * (1 + (10000ull << 32)))) >>
        32;
    v = static_cast<uint32_t>(w);
  } else {
    uint32_t first, last;  // the eight bytes' first four and last four
    std::memcpy(&first, end - 8, sizeof first);
    std::memcpy(&last, end - 4, sizeof last);
    // The digits' bytes of each (count is 1 to 8: no shift reaches 32).
    const uint32_t first_mine = count > 4 ? ~uint32_t{0} << (8 * (8 - count)) : 0;
    const uint32_t last_mine = count >= 4 ? ~uint32_t{0} : ~uint32_t{0} << (8 * (4 - count));
    first = (first & first_mine) | (kZeros & ~first_mine);
    last = (last & last_mine) | (kZeros & ~last_mine);
    if ((not_digits(first) | not_digits(last)) != 0) return false;
    v = four_digits(first) * 10000 + four_digits(last);
  }
  *out = static_cast<double>(static_cast<int32_t>(v));
  return true;
}

// The format names by a multiplicative hash of their word (as find_format
// makes it): 32 slots, each holding the word, the length and the format of
// at most one name, with a multiplier chosen once that gives every name a
// slot of its own. A field is looked up with one product and one compare.
// The product is of the word's two halves folded into 32 bits, one
// instruction on both builds; a field whose fold meets a name's slot is
// still compared in full.
struct NameIndex {
  uint32_t multiplier = 0;
  uint64_t words[32] = {};
  size_t lengths[32] = {};
  int formats[32] = {};
};

inline unsigned slot_of(uint64_t word, uint32_t multiplier) {
  const uint32_t folded = static_cast<uint32_t>(word) ^ static_cast<uint32_t>(word >> 32);
  return (folded * multiplier) >> 27;
}

NameIndex make_name_index() {
  NameIndex t;
  for (uint32_t k = 0x9e3779b9u;; k += 2) {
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
// and a value that short_decimal or from_chars_whole reads, separated and
// surrounded by blanks and tabs. It accepts only lines that
// parse_batch_fields accepts, with the same request; any other line (an
// error, or a rarer spelling such as "+2", "00011" or "nan") it leaves to
// parse_batch_fields, answering false.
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
  // The value is the rest of the line: short_decimal and from_chars_whole
  // refuse a blank in it. They are parse_double's readings before strtod,
  // in its order.
  const char* const value_start = p;
  const bool value_negative = *p == '-';
  p += value_negative ? 1 : 0;
  double value = 0;
  if (end - p <= 8 && eight_digits(end, static_cast<int>(end - p), &value)) {
    value = signed_value(value, value_negative);
  } else if (!short_decimal(p, end, value_negative, &value) &&
             !from_chars_whole(value_start, end, &value)) {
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
