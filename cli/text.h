// Text of the language data as the commands write it: converted to UTF-8
// from the data's code page, or as it stands.
#ifndef KESTRVOL_CLI_TEXT_H
#define KESTRVOL_CLI_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/args.h"

namespace kvcli {

// How text of the language data is written: converted to UTF-8 from the
// data's single-byte code page, or as it stands.
struct TextOptions {
  std::string encoding = "ISO-8859-2";
  bool raw = false;
};
bool take_text_option(Args& args, TextOptions* options);
extern const char kTextOptionsHelp[];

// Converts bytes to UTF-8. ISO 8859-2 is built in (the same table on every
// build); other code pages go through iconv where the build has it.
class TextConverter {
 public:
  explicit TextConverter(const TextOptions& options);  // throws UsageError
  ~TextConverter();
  TextConverter(const TextConverter&) = delete;
  TextConverter& operator=(const TextConverter&) = delete;
  std::string convert(const uint8_t* bytes, size_t length) const;

 private:
  bool raw_ = false;
  bool latin2_ = false;
  void* iconv_ = nullptr;
};

}  // namespace kvcli

#endif
