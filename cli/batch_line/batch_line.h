// One request line of kestrvol batch: FORMAT WIDTH DECIMALS VALUE.
//
// Fields are separated by blanks or tabs (any number); blanks and tabs may
// also lead and trail, and a "\r" at the end of the line is dropped. FORMAT
// is a catalogue name (HUNDFDD ...), WIDTH an integer from 1 to 1000,
// DECIMALS an integer that fits 32 bits (the routine decides what it does
// with it), VALUE a number as C's strtod reads the whole field ("nan", "inf"
// and "-inf" included; plain decimal numbers are read by std::from_chars,
// to the same double). No line allocates memory unless it is bad. A line of more than kBatchLineLimit bytes (not
// counting its "\n") is a bad line whatever it holds, so that a reader
// keeps at most that much of one line.
#ifndef KESTRVOL_CLI_BATCH_LINE_BATCH_LINE_H
#define KESTRVOL_CLI_BATCH_LINE_BATCH_LINE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvcli {

// The widest field show and batch ask the module for.
constexpr int32_t kBatchMaxWidth = 1000;
constexpr size_t kBatchLineLimit = 4096;

// The reason given for a line over kBatchLineLimit bytes.
std::string batch_line_too_long();

struct BatchRequest {
  int format;  // catalogue index, 0 to 8
  int32_t width;
  int32_t decimals;
  double value;
};

// Parses one line, given without its "\n". Answers true with *out filled,
// or false with *reason set to a one-line reason (no line number). Reads
// exactly `length` bytes; the line need not end in a zero byte, and zero
// bytes inside it are ordinary bytes.
bool parse_batch_line(const char* line, size_t length, BatchRequest* out, std::string* reason);

// The same, field by field: the lines parse_batch_line's one-pass reading
// of the usual line leaves to it, and every reason. Public so that the
// tests can hold the two to the same answers.
bool parse_batch_fields(const char* line, size_t length, BatchRequest* out, std::string* reason);

}  // namespace kvcli

#endif
