// The messages file: the language data of message table 154.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <utility>

#include "host/messages.h"
#include "host/platform.h"

namespace kvhost {
namespace {

std::string where(const std::string& file_name, int line) {
  return file_name + ":" + std::to_string(line) + ": ";
}

// A message number: one or more decimal digits, no sign, no blanks, at most
// 2147483647.
bool parse_number(const std::string& digits, int32_t* out) {
  if (digits.empty()) return false;
  int64_t value = 0;
  for (unsigned char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) return false;
  }
  *out = static_cast<int32_t>(value);
  return true;
}

// One line without its "\n" (and without the "\r" before it).
bool parse_line(const std::string& line, const std::string& file_name, int line_number,
                std::map<int32_t, int>* first_line, MessageTable* out, std::string* error) {
  if (line.empty() || line[0] == '#') return true;
  const size_t colon = line.find(':');
  if (colon == std::string::npos) {
    *error = where(file_name, line_number) + "no \":\" after the message number";
    return false;
  }
  const std::string digits = line.substr(0, colon);
  int32_t number = 0;
  if (!parse_number(digits, &number)) {
    *error = where(file_name, line_number) + "bad message number \"" + digits + "\"";
    return false;
  }
  auto seen = first_line->find(number);
  if (seen != first_line->end()) {
    *error = where(file_name, line_number) + "message " + std::to_string(number) +
             " given twice (first on line " + std::to_string(seen->second) + ")";
    return false;
  }
  (*first_line)[number] = line_number;
  (*out)[number] = line.substr(colon + 1);
  return true;
}

}  // namespace

bool parse_messages(const std::string& bytes, const std::string& file_name, MessageTable* out,
                    std::string* error) {
  MessageTable table;
  std::map<int32_t, int> first_line;
  size_t start = 0;
  int line_number = 0;
  while (start < bytes.size()) {
    ++line_number;
    size_t end = bytes.find('\n', start);
    const bool has_newline = end != std::string::npos;
    if (!has_newline) end = bytes.size();
    size_t length = end - start;
    // Only a "\r" that stands just before a "\n" is dropped; one at the very
    // end of a file without a last "\n" belongs to the text.
    if (has_newline && length > 0 && bytes[end - 1] == '\r') --length;
    if (length > kMessagesLineLimit) {
      *error = where(file_name, line_number) + "line longer than " +
               std::to_string(kMessagesLineLimit) + " bytes, the limit for a messages line";
      return false;
    }
    if (!parse_line(bytes.substr(start, length), file_name, line_number, &first_line, &table,
                    error)) {
      return false;
    }
    start = end + 1;
  }
  *out = std::move(table);
  return true;
}

bool read_file_prefix(const std::string& path, size_t count, std::string* out,
                      std::string* error) {
  // A folder opens on some systems and not on others: it is refused here,
  // with the same words everywhere.
  // A device name (on Windows "nul.msg") is no file: refused by name.
  const std::string device = device_refusal(path);
  if (!device.empty()) {
    *error = device;
    return false;
  }
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == S_IFDIR) {
    *error = path + ": cannot read (Is a directory)";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = path + ": cannot open (" + std::strerror(errno) + ")";
    return false;
  }
  // At most count bytes are read, whatever the file is.
  std::string bytes;
  char buffer[4096];
  size_t got = 0;
  while (bytes.size() < count &&
         (got = std::fread(buffer, 1, std::min(sizeof buffer, count - bytes.size()), file)) > 0) {
    bytes.append(buffer, got);
  }
  const bool failed = std::ferror(file) != 0;
  const int read_errno = errno;
  std::fclose(file);
  if (failed) {
    *error = path + ": cannot read (" + std::strerror(read_errno) + ")";
    return false;
  }
  *out = std::move(bytes);
  return true;
}

bool read_messages_file(const std::string& path, std::string* out, std::string* error) {
  // One byte past the limit tells a larger file.
  std::string bytes;
  if (!read_file_prefix(path, kMessagesFileLimit + 1, &bytes, error)) return false;
  if (bytes.size() > kMessagesFileLimit) {
    *error = path + ": larger than " + std::to_string(kMessagesFileLimit) +
             " bytes, the limit for a messages file";
    return false;
  }
  *out = std::move(bytes);
  return true;
}

bool load_messages_file(const std::string& path, MessageTable* out, std::string* error) {
  std::string bytes;
  return read_messages_file(path, &bytes, error) && parse_messages(bytes, path, out, error);
}

}  // namespace kvhost
