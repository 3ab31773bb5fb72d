// check's finding on control bytes inside the name messages: a tab or
// another byte below 0x20 (or 0x7f) is no blank to the loader, so it
// stays inside a name, where no reader sees what it is.
#include <cstdio>
#include <string>

#include "cli/check/language.h"

namespace kvcli {
namespace check {

namespace {

std::string byte_name(unsigned char c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02x", c);
  switch (c) {
    case '\t': return std::string("a tab (byte ") + hex + ")";
    case '\r': return std::string("a carriage return (byte ") + hex + ")";
    case '\f': return std::string("a form feed (byte ") + hex + ")";
    case '\v': return std::string("a vertical tab (byte ") + hex + ")";
    case 0x1b: return std::string("an escape (byte ") + hex + ")";
    case 0x7f: return std::string("a delete (byte ") + hex + ")";
    default: return std::string("the control byte ") + hex;
  }
}

}  // namespace

void control_byte_findings(LanguageFindings& lang) {
  for (int m = kNameMessage; m < kPerLanguage; ++m) {
    const std::string* text = lang.text(m);
    if (!text) continue;
    const std::string& t = *text;
    for (size_t i = 0; i < t.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(t[i]);
      if (c >= 0x20 && c != 0x7f) continue;
      const char separator = m == kWordMessage ? '!' : ' ';
      const size_t start = t.rfind(separator, i);
      const size_t begin = start == std::string::npos ? 0 : start + 1;
      const size_t end = t.find(separator, i);
      std::string name = t.substr(begin, (end == std::string::npos ? t.size() : end) - begin);
      for (char& b : name) {
        if (static_cast<unsigned char>(b) < 0x20 || b == 0x7f) b = '?';
      }
      lang.at_message(m, message_label(m) + ": " + byte_name(c) + " at byte " + std::to_string(i + 1) +
                             ", inside \"" + name + "\" (shown as \"?\"): the loader keeps it in the name, "
                             "where a reader sees no such character; put a blank or nothing");
      break;  // one per message
    }
  }
}

}  // namespace check
}  // namespace kvcli
