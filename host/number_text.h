// The host's number text: a value with a number of decimals, right-aligned
// in a field, byte for byte as printf's "%*.*f" writes it, on both builds.
// host_format_number writes the seconds of every date-and-time value with it.
#ifndef KESTRVOL_HOST_NUMBER_TEXT_H
#define KESTRVOL_HOST_NUMBER_TEXT_H

#include <cstdint>

namespace kvhost {

// The value with the given decimals, right-aligned in exactly width bytes
// (width 1 or more); width stars when the text is longer. No terminator is
// written into the field. A negative decimals count means what it means to
// printf: six decimals.
void write_number(uint8_t* output, int32_t width, double value, int32_t decimals);

// write_number's own path, without printf: the text of the value with 0 to
// 9 decimals when |value| < 2^31 (at most 21 bytes, no terminator), its
// length in *length; false for every other value and decimals, which
// write_number leaves to printf.
bool fixed_text(double value, int32_t decimals, char* text, int* length);

}  // namespace kvhost

#endif
