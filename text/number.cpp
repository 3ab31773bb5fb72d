/*
 * Puts numbers into running text by adjusting the width for one-digit values and leaving the
 * digits to int_to_text. number_into writes in place when there is room to spare, otherwise
 * through a scratch buffer.
 */
#include "text/number.h"

namespace kv {

void put_number(uint8_t*& pos, double value, int32_t width, int32_t mode) {
  if (mode == 2) mode = 0;
  // 9.5 is outside this range, so in width 2 it keeps both places and gives " 9".
  if (value >= 0.0 && value <= 9.0) {
    if (mode == 0 || mode == 3) {
      --width;
    } else if (mode == 1) {
      *pos++ = kBlank;
      --width;
    }
  }
  if (width < 0) width = 0;
  int_to_text(cut_to_int(value), pos, width);
  pos += width;
}

uint8_t* put_number_at(uint8_t* pos, double value, int32_t width, int32_t mode) {
  put_number(pos, value, width, mode);
  return pos;
}

int32_t number_into(uint8_t* start, int32_t capacity, int32_t length, double value,
                    int32_t width, int32_t mode) {
  // put_number uses at most width + 1 places (mode 1 adds a blank).
  if (capacity - length > width) {
    uint8_t* pos = start + length;
    put_number(pos, value, width, mode);
    return static_cast<int32_t>(pos - start);
  }
  uint8_t digits[16];
  uint8_t* pos = digits;
  put_number(pos, value, width < 14 ? width : 14, mode);
  int32_t count = static_cast<int32_t>(pos - digits);
  // The leftmost places are kept: 42 with one byte free adds "4".
  if (count > capacity - length) count = capacity - length;
  if (count <= 0) return length;
  copy_bytes(start + length, digits, count);
  return length + count;
}

}  // namespace kv
