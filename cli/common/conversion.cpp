// The text options and the conversion of the language data's text to
// UTF-8 (cli/common/conversion.h).
#include "cli/common/conversion.h"

#include "cli/common/args.h"
#include "cli/common/codepage.h"

namespace kvcli {

// The same text on both builds, so that their output stays identical.
const char kTextOptionsHelp[] =
    "  --encoding NAME          code page of the language data's text, shown as\n"
    "                           UTF-8: glibc's charmap names and aliases of one\n"
    "                           or two bytes a character (ISO-8859-1, latin2,\n"
    "                           CP1251, windows-1250, KOI8-U, BIG5 ...), the same\n"
    "                           on every build; default: the code page the\n"
    "                           file's first line declares (\"# encoding:\n"
    "                           NAME\"), else ISO-8859-2. An --encoding that\n"
    "                           disagrees with the declaration is an error\n"
    "  --raw                    write the text's bytes as they are\n";

// Takes at most one text option per call. False means neither was taken, so the caller can go on
// to its other options. The encoding name is stored unchecked; it is looked up only when
// settle_code_page needs it.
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

// Keeps only raw from the options, and a reference to the code page, which must therefore outlive
// the converter.
TextConverter::TextConverter(const TextOptions& options, const CodePage& code_page)
    : raw_(options.raw), code_page_(code_page) {}

// Under raw the code page is not consulted. The length, not a zero byte, ends the text, so zero
// bytes are kept.
std::string TextConverter::convert(const uint8_t* bytes, size_t length) const {
  if (raw_) return std::string(reinterpret_cast<const char*>(bytes), length);
  return code_page_to_utf8(bytes, length, code_page_);
}

}  // namespace kvcli
