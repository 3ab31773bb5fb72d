/*
 * Lays out numbers and words in byte fields the caller owns. int_to_text measures the number
 * first, then writes digit pairs from the right end and blanks what is left in front. Justifying
 * and copying shift their text through move_bytes, then blank the places it leaves or end it with
 * a zero. The lengths passed in are the only bounds, so they must match the real buffers.
 */
#include "text/field.h"

namespace kv {

const char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

const char kBlankLedPairs[201] =
    " 0 1 2 3 4 5 6 7 8 9101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

namespace {

// 12345 goes to 123 and then 1, with count 5; 0 counts as one digit.
int digit_count(uint32_t n) {
  int count = 1;
  while (n >= 100) {
    n /= 100;
    count += 2;
  }
  return n >= 10 ? count + 1 : count;
}

}  // namespace

// A not-a-number fails both range comparisons and must be caught before the sign test, which would
// give it the minimum.
int32_t cut_to_int_saturated(double value) {
  if (value > -2147483648.0 && value < 2147483647.0) return static_cast<int32_t>(value);
  if (value != value) return 0;
  return value > 0.0 ? 2147483647 : -2147483647 - 1;
}

void fill_bytes(uint8_t* field, int32_t length, uint8_t byte) {
  for (int32_t i = 0; i < length; ++i) field[i] = byte;
}

bool int_to_text(int32_t value, uint8_t* field, int32_t width) {
  if (width <= 0) return false;
  const bool negative = value < 0;
  // Unsigned negation gives -2147483648 its magnitude 2147483648; a signed one would overflow.
  uint32_t n = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  const int32_t needed = digit_count(n) + (negative ? 1 : 0);
  if (needed > width) {
    fill_bytes(field, width, '*');
    return false;
  }
  uint8_t* p = field + width;
  while (n >= 100) {
    const char* pair = kDigitPairs + 2 * (n % 100);
    n /= 100;
    *--p = static_cast<uint8_t>(pair[1]);
    *--p = static_cast<uint8_t>(pair[0]);
  }
  if (n >= 10) {
    const char* pair = kDigitPairs + 2 * n;
    *--p = static_cast<uint8_t>(pair[1]);
    *--p = static_cast<uint8_t>(pair[0]);
  } else {
    *--p = static_cast<uint8_t>('0' + n);
  }
  if (negative) *--p = '-';
  fill_bytes(field, static_cast<int32_t>(p - field), kBlank);
  return true;
}

void justify_field(uint8_t* field, int32_t length, char how, int32_t* content_length_out,
                   int32_t* content_start_out) {
  int32_t start = 0;
  while (start < length && field[start] == kBlank) ++start;
  if (start >= length) {
    if (content_length_out) *content_length_out = 0;
    if (content_start_out) *content_start_out = 0;
    return;
  }
  // The content is known to hold a non-blank byte here, so the backward scan needs no lower bound.
  int32_t end = length;
  while (field[end - 1] == kBlank) --end;
  const int32_t content = end - start;
  const int32_t to_end = length - start;
  int32_t shift = 0;
  switch (how) {
    case 'L': case 'l': shift = -start; break;
    case 'R': case 'r': shift = to_end - content; break;
    // Length 10 with 3 bytes at 5: 5 - 14 / 2 = -2, so they start at 3, with 3 blanks before and 4
    // after.
    case 'C': case 'c': shift = to_end - (length + content + 1) / 2; break;
    default: break;
  }
  if (shift != 0) {
    // The move comes first: the blanked range can cover bytes of the old content.
    move_bytes(field + start, field + start + shift, content);
    if (shift < 0)
      fill_bytes(field + end + shift, -shift, kBlank);
    else
      fill_bytes(field + start, shift, kBlank);
  }
  if (content_length_out) *content_length_out = content;
  if (content_start_out) *content_start_out = start + shift;
}

int32_t copy_padded(const uint8_t* source, int32_t source_length, uint8_t* destination,
                    int32_t destination_length) {
  const bool terminated = destination_length < 0;
  // -9 leaves room for 8 bytes and the zero, -1 for the zero alone.
  const int32_t room = terminated ? -destination_length - 1 : destination_length;
  if (!source) {
    if (terminated)
      destination[0] = 0;
    else
      fill_bytes(destination, room, kBlank);
    return 0;
  }
  int32_t count = source_length < room ? source_length : room;
  if (count < 0) count = 0;
  move_bytes(source, destination, count);
  if (terminated)
    destination[count] = 0;
  else
    fill_bytes(destination + count, room - count, kBlank);
  return count;
}

void replace_byte(uint8_t* field, int32_t length, uint8_t new_byte, uint8_t old_byte) {
  if (!field) return;
  for (int32_t i = 0; i < length; ++i)
    if (field[i] == old_byte) field[i] = new_byte;
}

void move_bytes(const uint8_t* source, uint8_t* destination, int32_t count) {
  if (count < 1) return;
  // A destination inside the source range needs the downward loop, or bytes would be overwritten
  // before they are read.
  if (source > destination || source + count <= destination) {
    for (int32_t i = 0; i < count; ++i) destination[i] = source[i];
  } else {
    for (int32_t i = count; i-- > 0;) destination[i] = source[i];
  }
}

}  // namespace kv
