// Target 3: the messages-file parser and the kestrvol tool's batch-line
// parser on every line of the input.
//
// Messages: an error is one line naming the file and leaves the caller's
// table alone; a table parsed is written back as a messages file and must
// parse to the same table.
// Batch lines: each line is handed over in a block of exactly its length
// (so a read past it is a sanitizer report); a request parsed has a format
// 0 to 8 and a width 1 to 1000, and written back as a line it parses to the
// same request; a refusal has a one-line reason.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "fuzz/targets.h"

#include "cli/batch_line/batch_line.h"
#include "host/double_bits.h"
#include "host/format_names.h"

namespace kvfuzz {

namespace {

const char kFileName[] = "fuzz.msg";

bool one_line(const std::string& text) {
  return !text.empty() && text.find('\n') == std::string::npos;
}

std::string check_messages(const std::string& bytes) {
  kvhost::MessageTable table{{-1, "untouched"}};
  std::string error;
  if (!kvhost::parse_messages(bytes, kFileName, &table, &error)) {
    if (!one_line(error) || error.compare(0, sizeof kFileName, std::string(kFileName) + ":") != 0)
      return "messages: the error is not one line naming the file: " + error;
    if (table.size() != 1 || table.count(-1) != 1)
      return "messages: a refused file changed the caller's table";
    return "";
  }
  if (table.count(-1)) return "messages: the caller's table was not replaced";
  std::string again;
  for (const auto& entry : table) {
    if (entry.first < 0) return "messages: a negative message number was accepted";
    if (entry.second.find('\n') != std::string::npos) return "messages: a text holds a line feed";
    // "\r\n" line ends keep a text's own last "\r".
    again += std::to_string(entry.first) + ":" + entry.second + "\r\n";
  }
  kvhost::MessageTable reread;
  if (!kvhost::parse_messages(again, kFileName, &reread, &error))
    return "messages: the table written back does not parse: " + error;
  if (reread != table) return "messages: the table written back parses to another table";
  return "";
}

// Parses exactly `length` bytes from a block of that size.
bool parse_exact(const char* line, size_t length, kvcli::BatchRequest* out,
                 std::string* reason) {
  std::unique_ptr<char[]> block(new char[length > 0 ? length : 1]);
  std::memcpy(block.get(), line, length);
  return kvcli::parse_batch_line(block.get(), length, out, reason);
}

std::string write_back(const kvcli::BatchRequest& r) {
  char value[64];
  std::snprintf(value, sizeof value, "%.17g", r.value);
  return std::string(kvhost::format_name(r.format)) + " " + std::to_string(r.width) + " " +
         std::to_string(r.decimals) + " " + value;
}

bool same_value(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return kvhost::bits_of(a) == kvhost::bits_of(b);
}

std::string check_batch_line(const char* line, size_t length) {
  kvcli::BatchRequest request{-1, 0, 0, 0.0};
  std::string reason;
  if (!parse_exact(line, length, &request, &reason)) {
    if (!one_line(reason)) return "batch line: the reason is not one line: " + reason;
    return "";
  }
  if (request.format < 0 || request.format >= kv::kFormatCount)
    return "batch line: format " + std::to_string(request.format);
  if (request.width < 1 || request.width > kvcli::kBatchMaxWidth)
    return "batch line: width " + std::to_string(request.width);
  const std::string again = write_back(request);
  kvcli::BatchRequest reread{-1, 0, 0, 0.0};
  if (!parse_exact(again.data(), again.size(), &reread, &reason))
    return "batch line: \"" + again + "\" written back is refused: " + reason;
  if (reread.format != request.format || reread.width != request.width ||
      reread.decimals != request.decimals || !same_value(reread.value, request.value))
    return "batch line: \"" + again + "\" written back parses to another request";
  return "";
}

}  // namespace

std::string check_parsers(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string fault = check_messages(bytes);
  if (!fault.empty()) return fault;
  size_t start = 0;
  for (int lines = 0; start <= size && lines < 256; ++lines) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = size;
    fault = check_batch_line(bytes.data() + start, end - start);
    if (!fault.empty()) return fault;
    start = end + 1;
  }
  return "";
}

}  // namespace kvfuzz
