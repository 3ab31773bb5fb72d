// The text options and the conversion of the language data's text to
// UTF-8 (cli/common/conversion.h).
#include "cli/common/conversion.h"

#include <cerrno>

#include "cli/common/args.h"
#include "cli/common/codepage.h"

#ifndef _WIN32
#include <iconv.h>
#endif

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
#ifdef _WIN32
  throw UsageError("encoding " + options.encoding + " not available in this build (built in: " +
                   built_in_code_pages() + "; use --raw for the bytes as they are)");
#else
  iconv_t cd = iconv_open("UTF-8", options.encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw UsageError("encoding " + options.encoding + " not available (iconv knows no such code page)");
  iconv_ = cd;
#endif
}

TextConverter::~TextConverter() {
#ifndef _WIN32
  if (iconv_) iconv_close(static_cast<iconv_t>(iconv_));
#endif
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
#ifndef _WIN32
  iconv_t cd = static_cast<iconv_t>(iconv_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
  size_t in_left = length;
  char buffer[256];
  while (in_left > 0) {
    char* o = buffer;
    size_t o_left = sizeof buffer;
    const size_t n = iconv(cd, &in, &in_left, &o, &o_left);
    out.append(buffer, sizeof buffer - o_left);
    if (n == static_cast<size_t>(-1) && errno != E2BIG) {
      // A byte the code page does not define: U+FFFD, and on after it.
      append_utf8(out, 0xfffd);
      ++in;
      --in_left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
#endif
  return out;
}

}  // namespace kvcli
