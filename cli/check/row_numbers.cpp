// check's findings on the numbers of a row message: a stray byte, numbers
// missing, text after them.
#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/check/language.h"

namespace kvcli {
namespace check {

// Row numbers, read as the loader reads them.
void row_number_findings(LanguageFindings& lang, int row) {
  const std::string& t = *lang.text(row);
  const int wanted = kv::row_numbers_read(row);
  size_t pos = 0;
  int read = 0;
  bool stray = false;
  for (int n = 0; n < wanted; ++n) {
    while (pos < t.size() && t[pos] == ' ') ++pos;
    if (pos == t.size()) break;
    if (t[pos] < '0' || t[pos] > '9') {
      stray = true;
      break;
    }
    // A number over 32767 is a root cause of its own (wrapped_number_causes
    // in cli/check/root_causes.cpp).
    while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') ++pos;
    ++read;
    if (pos < t.size() && t[pos] != ' ') {
      stray = read < wanted;
      break;
    }
  }
  if (stray) {
    char what[160];
    const uint8_t b = static_cast<uint8_t>(t[pos]);
    std::snprintf(what, sizeof what,
                  "byte %zu (0x%02x) is neither a digit nor a blank: the numbers stop there "
                  "and numbers %d to %d read as 0",
                  pos + 1, b, read, wanted - 1);
    lang.at_message(row, what);
    return;
  }
  if (read < wanted) {
    lang.at_message(row, "holds " + std::to_string(read) + " of its " + std::to_string(wanted) +
                             " numbers: numbers " + std::to_string(read) + " to " +
                             std::to_string(wanted - 1) + " read as 0");
    return;
  }
  while (pos < t.size() && t[pos] == ' ') ++pos;
  if (pos < t.size()) {
    lang.at_message(
        row, "text after the " + std::to_string(wanted) + " numbers the module reads is ignored: " +
                 quoted(lang.converter(), reinterpret_cast<const uint8_t*>(t.data()) + pos,
                        t.size() - pos));
  }
}

}  // namespace check
}  // namespace kvcli
