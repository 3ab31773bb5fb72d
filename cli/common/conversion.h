// Text of the language data as the commands write it: converted to UTF-8
// from the data's code page, or as it stands.
#ifndef KESTRVOL_CLI_COMMON_CONVERSION_H
#define KESTRVOL_CLI_COMMON_CONVERSION_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/common/args.h"

namespace kvcli {

class CodePage;

// The code page of the language data when --encoding names none.
extern const char kDefaultEncoding[];

// How text of the language data is written: converted to UTF-8 from the
// data's single-byte code page, or as it stands.
struct TextOptions {
  std::string encoding = kDefaultEncoding;
  bool raw = false;
};
bool take_text_option(Args& args, TextOptions* options);
extern const char kTextOptionsHelp[];

// Converts bytes to UTF-8. The code pages of cli/common/codepage.h are built in
// (the same tables on every build); on Linux other names go through iconv
// (host/platform.h).
// A byte the code page leaves undefined becomes U+FFFD.
class TextConverter {
 public:
  explicit TextConverter(const TextOptions& options);  // throws UsageError
  ~TextConverter();
  TextConverter(const TextConverter&) = delete;
  TextConverter& operator=(const TextConverter&) = delete;
  std::string convert(const uint8_t* bytes, size_t length) const;

 private:
  bool raw_ = false;
  const CodePage* code_page_ = nullptr;
  void* system_ = nullptr;  // the system's converter (host/platform.h)
};

}  // namespace kvcli

#endif
