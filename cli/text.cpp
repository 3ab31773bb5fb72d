// The text options and the conversion of the language data's text to
// UTF-8 (cli/text.h).
#include "cli/text.h"

#include <cerrno>

#include "cli/args.h"

#ifndef _WIN32
#include <iconv.h>
#endif

namespace kvcli {

// The same text on both builds, so that their output stays identical.
const char kTextOptionsHelp[] =
    "  --encoding NAME          code page of the language data's text, shown as\n"
    "                           UTF-8 (default ISO-8859-2, built in; the Linux\n"
    "                           build takes any name iconv knows, the Windows\n"
    "                           build only ISO-8859-2, also called latin2)\n"
    "  --raw                    write the text's bytes as they are\n";

// Takes at most one option per call. False means that neither was there and leaves options
// untouched, so the caller can try its other options.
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

namespace {

// ISO 8859-2, bytes 0xA0 to 0xFF. Bytes below 0xA0 are the code points of
// the same number.
const uint16_t kLatin2High[96] = {
    0x00a0, 0x0104, 0x02d8, 0x0141, 0x00a4, 0x013d, 0x015a, 0x00a7,
    0x00a8, 0x0160, 0x015e, 0x0164, 0x0179, 0x00ad, 0x017d, 0x017b,
    0x00b0, 0x0105, 0x02db, 0x0142, 0x00b4, 0x013e, 0x015b, 0x02c7,
    0x00b8, 0x0161, 0x015f, 0x0165, 0x017a, 0x02dd, 0x017e, 0x017c,
    0x0154, 0x00c1, 0x00c2, 0x0102, 0x00c4, 0x0139, 0x0106, 0x00c7,
    0x010c, 0x00c9, 0x0118, 0x00cb, 0x011a, 0x00cd, 0x00ce, 0x010e,
    0x0110, 0x0143, 0x0147, 0x00d3, 0x00d4, 0x0150, 0x00d6, 0x00d7,
    0x0158, 0x016e, 0x00da, 0x0170, 0x00dc, 0x00dd, 0x0162, 0x00df,
    0x0155, 0x00e1, 0x00e2, 0x0103, 0x00e4, 0x013a, 0x0107, 0x00e7,
    0x010d, 0x00e9, 0x0119, 0x00eb, 0x011b, 0x00ed, 0x00ee, 0x010f,
    0x0111, 0x0144, 0x0148, 0x00f3, 0x00f4, 0x0151, 0x00f6, 0x00f7,
    0x0159, 0x016f, 0x00fa, 0x0171, 0x00fc, 0x00fd, 0x0163, 0x02d9,
};

// Writes one to three bytes, so code must not exceed 0xFFFF. The callers pass table entries, bytes
// below 0xA0 and U+FFFD. 0x0141 takes the second branch and gives 0xC5 0x81.
void append_utf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xc0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    out += static_cast<char>(0xe0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  }
}

std::string lower_ascii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

// Ignores ASCII case. The default name of TextOptions matches here, so the default never depends
// on iconv.
bool is_latin2(const std::string& name) {
  const std::string n = lower_ascii(name);
  return n == "iso-8859-2" || n == "iso8859-2" || n == "iso_8859-2" || n == "latin2" ||
         n == "latin-2" || n == "l2";
}

}  // namespace

// The order decides what is checked: with raw set, the encoding name is not looked at, so even an
// unknown one raises no error.
TextConverter::TextConverter(const TextOptions& options) : raw_(options.raw) {
  if (raw_) return;
  latin2_ = is_latin2(options.encoding);
  if (latin2_) return;
#ifdef _WIN32
  throw UsageError("encoding " + options.encoding + " not available in this build (only " +
                   "ISO-8859-2; use --raw for the bytes as they are)");
#else
  iconv_t cd = iconv_open("UTF-8", options.encoding.c_str());
  // iconv_open reports failure as -1, not null. Testing before the store keeps iconv_ either null
  // or a handle that the destructor must close.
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
  if (latin2_) {
    for (size_t i = 0; i < length; ++i) {
      const uint8_t b = bytes[i];
      // Byte 0xA3 reads entry 3, 0x0141. The subtraction stays within the 96 entries because b is
      // at least 0xA0 here.
      append_utf8(out, b < 0xa0 ? b : kLatin2High[b - 0xa0]);
    }
    return out;
  }
#ifndef _WIN32
  iconv_t cd = static_cast<iconv_t>(iconv_);
  // Puts the descriptor back in its initial state, so nothing carries over from an earlier text.
  // Though the method is const, it changes that shared state, so calls on one converter must not
  // overlap.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
  size_t in_left = length;
  char buffer[256];
  while (in_left > 0) {
    char* o = buffer;
    size_t o_left = sizeof buffer;
    const size_t n = iconv(cd, &in, &in_left, &o, &o_left);
    // Comes before the error test because iconv may have converted good bytes before it stopped.
    // E2BIG only means that the buffer is full, and the next pass goes on with it emptied.
    out.append(buffer, sizeof buffer - o_left);
    if (n == static_cast<size_t>(-1) && errno != E2BIG) {
      // A byte the code page does not define: U+FFFD, and on after it.
      append_utf8(out, 0xfffd);
      // On such an error iconv leaves in at the offending byte, so skipping one byte guarantees
      // progress. A sequence cut off at the end is handled the same way.
      ++in;
      --in_left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
#endif
  return out;
}

}  // namespace kvcli
