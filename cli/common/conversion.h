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

// How text of the language data is written: converted to UTF-8 from the
// data's code page, or as it stands. encoding: --encoding, "" when not
// given (the file's declaration or the default decides: data_code_page.h).
struct TextOptions {
  std::string encoding;
  bool raw = false;
};
bool take_text_option(Args& args, TextOptions* options);
extern const char kTextOptionsHelp[];

// Converts bytes in the data's code page to UTF-8 (the same tables on
// every build); a byte the code page leaves undefined becomes U+FFFD.
class TextConverter {
 public:
  TextConverter(const TextOptions& options, const CodePage& code_page);
  std::string convert(const uint8_t* bytes, size_t length) const;
  // The data's code page.
  const CodePage& code_page() const { return code_page_; }

 private:
  bool raw_ = false;
  const CodePage& code_page_;
};

}  // namespace kvcli

#endif
