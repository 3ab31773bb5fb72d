// The text options and the conversion of the language data's text to
// UTF-8 (cli/common/conversion.h).
#include "cli/common/conversion.h"

#include "cli/common/args.h"
#include "cli/common/codepage.h"
#include "host/platform.h"

namespace kvcli {

const char kDefaultEncoding[] = "ISO-8859-2";

// The same text on both builds, so that their output stays identical.
const char kTextOptionsHelp[] =
    "  --encoding NAME          code page of the language data's text, shown as\n"
    "                           UTF-8 (default ISO-8859-2); built in on every\n"
    "                           build: ISO-8859-1, ISO-8859-2, ISO-8859-15,\n"
    "                           CP1250, CP1252 (also latin1, latin2, latin9,\n"
    "                           windows-1250 ...); the Linux build takes any\n"
    "                           other name iconv knows\n"
    "  --raw                    write the text's bytes as they are\n";

bool take_text_option(Args& args, TextOptions* options) {
  std::string value;
  if (args.value("--encoding", &value)) {
    options->encoding = value;
    return true;
  }
  if (args.flag("--raw")) {
    options->raw = true;
    return true;
  }
  return false;
}

TextConverter::TextConverter(const TextOptions& options) : raw_(options.raw) {
  if (raw_) return;
  code_page_ = CodePage::find(options.encoding);
  if (code_page_) return;
  if (!kvhost::has_system_converter())
    throw UsageError("encoding " + options.encoding + " not available in this build (built in: " +
                     built_in_code_pages() + "; use --raw for the bytes as they are)");
  system_ = kvhost::open_system_converter(options.encoding);
  if (system_ == nullptr)
    throw UsageError("encoding " + options.encoding + " not available (iconv knows no such code page)");
}

TextConverter::~TextConverter() {
  if (system_) kvhost::close_system_converter(system_);
}

std::string TextConverter::convert(const uint8_t* bytes, size_t length) const {
  std::string out;
  if (raw_) return std::string(reinterpret_cast<const char*>(bytes), length);
  if (code_page_) {
    for (size_t i = 0; i < length; ++i) {
      uint32_t code;
      append_utf8(out, code_page_->to_unicode(bytes[i], &code) ? code : 0xfffd);
    }
    return out;
  }
  // Other code pages: the system's conversion (iconv).
  std::string replacement;
  append_utf8(replacement, 0xfffd);
  return kvhost::system_convert(system_, bytes, length, replacement);
}

}  // namespace kvcli
