/*
 * Turns a command line into a loaded language module and its answers into output bytes. Arguments
 * are consumed front to back through one cursor: each option taker tries the argument there and
 * moves on only if it takes it. The resulting options set up a Session, which starts the module on
 * a host and must load a message table before its descriptors, routines or format calls are used.
 * Values given as text are parsed once and then turned into the number a given format counts in.
 * Field bytes become printable text through a converter fixed at construction, and failures leave
 * as UsageError for bad input or FileError for files, the module and output.
 */
#include "cli/common.h"

#include "cli/output_errors.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <iconv.h>
#include <unistd.h>
#endif

namespace kvcli {

// ---------------------------------------------------------------------------
// Arguments
// ---------------------------------------------------------------------------
Args::Args(int argc, char** argv, int first) : next_(0) {
  // first skips what the caller has already handled: run_check passes 2, which drops the program
  // name and the command name.
  for (int i = first; i < argc; ++i) args_.push_back(argv[i]);
}

// Takes the argument only on an exact match and otherwise leaves the cursor alone, so callers can
// try one option after another on the same argument. Once "--" has been passed it no longer
// matches, and later arguments go to positional().
bool Args::flag(const char* name) {
  if (done() || options_ended_ || args_[next_] != name) return false;
  ++next_;
  return true;
}

// Accepts both "--name VALUE" and "--name=VALUE". The second form may give an empty value, which
// the caller has to judge: take_host_option refuses it for --messages.
bool Args::value(const char* name, std::string* out) {
  if (done() || options_ended_) return false;
  const std::string& arg = args_[next_];
  const size_t length = std::strlen(name);
  if (arg.compare(0, length, name) != 0) return false;
  if (arg.size() == length) {
    // The next argument is taken as the value whatever it looks like, even if it starts with a
    // dash; only the end of the line is an error.
    if (next_ + 1 >= args_.size()) throw UsageError(std::string(name) + " needs a value");
    *out = args_[next_ + 1];
    next_ += 2;
    return true;
  }
  // The name was only a prefix here, so a longer option that starts the same way, such as
  // "--module-x" for "--module", is left for others.
  if (arg[length] != '=') return false;
  *out = arg.substr(length + 1);
  ++next_;
  return true;
}

bool Args::positional(std::string* out) {
  if (done()) return false;
  const std::string& arg = args_[next_];
  if (!options_ended_ && arg == "--") {
    options_ended_ = true;
    ++next_;
    // Recurses at most once, since options_ended_ is now set; a second "--" is then an ordinary
    // value.
    return positional(out);
  }
  // A lone "-" and negative numbers are values, not options.
  if (!options_ended_ && arg.size() > 1 && arg[0] == '-' &&
      !(arg[1] >= '0' && arg[1] <= '9')) {
    // The cursor has not moved, so the caller still finds "-x" there and can pass it to reject(),
    // while "-5" has gone past this test as a value.
    return false;
  }
  *out = arg;
  ++next_;
  return true;
}

// Last resort after the takers have declined: it always throws, and reads the argument at the
// cursor, so one must be left.
void Args::reject() const {
  const std::string& arg = args_[next_];
  if (arg.size() > 1 && arg[0] == '-') throw UsageError("unknown option " + arg);
  throw UsageError("unexpected argument " + arg);
}

int parse_int(const std::string& text, const char* what, int low, int high) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Catches the empty text as well as a lone sign, for which the loop below would run zero times
  // and yield 0.
  if (i == text.size()) throw UsageError(std::string(what) + " \"" + text + "\" is not an integer");
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9')
      throw UsageError(std::string(what) + " \"" + text + "\" is not an integer");
    value = value * 10 + (c - '0');
    // Stops long before 64 bits could overflow. The value is then already beyond what an int bound
    // can be, so the range check below refuses it, with either sign, and the rest of the text need
    // not be read.
    if (value > 100000000000LL) break;
  }
  if (negative) value = -value;
  if (value < low || value > high) {
    throw UsageError(std::string(what) + " " + text + " is outside " + std::to_string(low) +
                     " to " + std::to_string(high));
  }
  return static_cast<int>(value);
}

// ---------------------------------------------------------------------------
// Host and text options
// ---------------------------------------------------------------------------
const char kHostOptionsHelp[] =
    "  --messages FILE          language data: a messages file (default: the\n"
    "                           bundled data, data/languages.msg of this build,\n"
    "                           or the file KESTRVOL_DATA names); at most 16 MiB,\n"
    "                           each line at most 64 KiB\n"
    "  --highest-language N     the host's highest language number, 0 to 32767\n"
    "                           (default 13: the module loads language 13,\n"
    "                           Hungarian in the bundled data; below 13 it loads\n"
    "                           language 0, English in the bundled data)\n"
    "  --double-byte            the host's text is double-byte (the module then\n"
    "                           doubles the largest and default widths)\n"
    "  --module PATH            the module file (default: KESTRVOL_MODULE, else\n"
    "                           kestrvol.so / kestrvol.dll next to bin/)\n";

static_assert(kvhost::kMessagesFileLimit == 16u << 20 && kvhost::kMessagesLineLimit == 64u << 10,
              "the help above gives the messages file limits as 16 MiB and 64 KiB");

// For commands that take host options and nothing else. False means the help was written and the
// command should end there; an argument that is not a host option throws.
bool read_host_options_only(Args& args, const char* help, HostOptions* options) {
  while (!args.done()) {
    if (args.flag("--help") || args.flag("-h")) {
      write_all(stdout, std::string(help) + kHostOptionsHelp);
      finish_output(stdout);
      return false;
    }
    if (take_host_option(args, options)) continue;
    args.reject();
  }
  return true;
}

bool take_host_option(Args& args, HostOptions* options) {
  std::string value;
  if (args.value("--messages", &value)) {
    if (value.empty()) throw UsageError("--messages needs a file name");
    options->messages = value;
    return true;
  }
  if (args.value("--highest-language", &value)) {
    // The upper bound is the largest int16_t, the type Session's constructor casts this number to.
    options->highest_language = parse_int(value, "--highest-language", 0, 32767);
    return true;
  }
  if (args.flag("--double-byte")) {
    options->double_byte = true;
    return true;
  }
  if (args.value("--module", &value)) {
    options->module = value;
    return true;
  }
  return false;
}

// The same text on both builds, so that their output stays identical.
const char kTextOptionsHelp[] =
    "  --encoding NAME          code page of the language data's text, shown as\n"
    "                           UTF-8 (default ISO-8859-2, built in; the Linux\n"
    "                           build takes any name iconv knows, the Windows\n"
    "                           build only ISO-8859-2, also called latin2)\n"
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

// ---------------------------------------------------------------------------
// Text conversion
// ---------------------------------------------------------------------------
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

// Encodes code points up to 0xFFFF, which covers the table above and U+FFFD; there is no four-byte
// form. For example 0x0141 gives c5 81, from 0x141 >> 6 = 5 and 0x141 & 0x3f = 1, and 0xFFFD gives
// ef bf bd.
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
    // Plain ASCII arithmetic, so the program's locale cannot change which names match.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

bool is_latin2(const std::string& name) {
  const std::string n = lower_ascii(name);
  return n == "iso-8859-2" || n == "iso8859-2" || n == "iso_8859-2" || n == "latin2" ||
         n == "latin-2" || n == "l2";
}

}  // namespace

// Picks one of three modes for the converter's lifetime: raw bytes, the built-in table or iconv.
// Raw is decided first, so an encoding name that is unknown does not matter with --raw.
TextConverter::TextConverter(const TextOptions& options) : raw_(options.raw) {
  if (raw_) return;
  latin2_ = is_latin2(options.encoding);
  if (latin2_) return;
#ifdef _WIN32
  throw UsageError("encoding " + options.encoding + " not available in this build (only " +
                   "ISO-8859-2; use --raw for the bytes as they are)");
#else
  // iconv_open reports failure as the pointer value -1, not as null, so the result is stored only
  // after that test; the destructor closes whatever is stored.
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
  if (latin2_) {
    for (size_t i = 0; i < length; ++i) {
      const uint8_t b = bytes[i];
      // Byte 0xA3, for example, is entry 3 of the table, 0x0141, and leaves as two bytes, so the
      // output can be longer than the input.
      append_utf8(out, b < 0xa0 ? b : kLatin2High[b - 0xa0]);
    }
    return out;
  }
#ifndef _WIN32
  iconv_t cd = static_cast<iconv_t>(iconv_);
  // The descriptor is shared by successive calls and keeps a shift state; this puts it back to the
  // initial state, so that one text cannot affect the next. For the same reason a converter must
  // not be used by two threads at once.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
  size_t in_left = length;
  char buffer[256];
  while (in_left > 0) {
    char* o = buffer;
    size_t o_left = sizeof buffer;
    const size_t n = iconv(cd, &in, &in_left, &o, &o_left);
    // Stored before the error test, because iconv may have converted good text ahead of the byte
    // it stopped at. A full buffer (E2BIG) is no error: the loop goes on with an empty one.
    out.append(buffer, sizeof buffer - o_left);
    if (n == static_cast<size_t>(-1) && errno != E2BIG) {
      // A byte the code page does not define: U+FFFD, and on after it.
      append_utf8(out, 0xfffd);
      ++in;
      --in_left;
      // Conversion restarts in the initial state after the skipped byte. Skipping exactly one byte
      // also makes the loop end on a multi-byte character cut short at the end of the text.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
#endif
  return out;
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------
namespace {

// The folder of the running executable, found independently of the current directory, so that the
// bundled data is located wherever the command is started.
std::string program_folder() {
#ifdef _WIN32
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    // A result that fills the buffer may have been cut, so only a shorter one is accepted;
    // otherwise the buffer doubles and the call is repeated.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
#else
  std::string path(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", &path[0], path.size());
    if (n < 0) return std::string();
    // readlink cuts a long path without an error and writes no terminating zero, hence the strict
    // comparison and the explicit resize.
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      break;
    }
    path.resize(path.size() * 2);
  }
#endif
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

}  // namespace

std::string bundled_data_path() {
  const char* chosen = std::getenv("KESTRVOL_DATA");
  // An empty variable counts as unset. Otherwise its text is the path as it stands, not relative
  // to the program's folder.
  if (chosen != nullptr && chosen[0] != '\0') return chosen;
#ifdef _WIN32
  const char* const tail = "\\..\\data\\languages.msg";
#else
  const char* const tail = "/../data/languages.msg";
#endif
  return program_folder() + tail;
}

kvhost::MessageTable read_messages(const std::string& path) {
  kvhost::MessageTable table;
  std::string error;
  if (!kvhost::load_messages_file(path, &table, &error)) throw FileError(error);
  return table;
}

// ---------------------------------------------------------------------------
// The module on the host
// ---------------------------------------------------------------------------
const char* const kRoutineNames[kv::kRoutineCount] = {
    "numeric year-month-day",
    "date with month abbreviation",
    "weekday number",
    "word date",
    "weekday and word date",
    "month name",
    "month and year",
    "date and time",
    "weekday name",
    "numeric day-month-year",
};

// The host gets its language limit and text mode before the module is started on it. A failure to
// load or start throws, so a constructed Session has a running module, but no language data until
// load().
Session::Session(const HostOptions& options) {
  host_.set_highest_language(static_cast<int16_t>(options.highest_language));
  host_.set_double_byte(options.double_byte);
  module_path_ = options.module.empty() ? kvhost::default_module_path() : options.module;
  std::string error;
  if (!module_.load(module_path_, &error)) throw FileError(error);
  if (!module_.start(host_, &error)) throw FileError(module_path_ + ": " + error);
}

void Session::load(kvhost::MessageTable messages) {
  // Every load gets a task environment of its own, so that the module
  // builds a fresh WorkArea for it.
  int index = 0;
  // area_ is still null until a load has succeeded, so the first load uses environment 0 and a
  // later one adds its own. The environment and the messages are set before the module is called
  // below.
  if (area_ != nullptr) index = host_.add_environment();
  host_.set_current_environment(index);
  host_.set_messages(std::move(messages));
  catalogue_ = module_.catalogue();
  routines_ = module_.routine_list();
  // Checked here once, so that descriptor() and routine() can index without tests of their own;
  // they rely on a successful load and a format number from 0 to kFormatCount - 1.
  if (!catalogue_ || catalogue_->count != kv::kFormatCount || !catalogue_->descriptors ||
      !routines_) {
    throw FileError(module_path_ + ": the module gave no catalogue of nine formats");
  }
  kv::ModuleSlot* slot = host_.environment(index)->module_slot;
  // The module leaves its WorkArea in a word of the environment's slot. It is read after the calls
  // into the module, and from this load's environment, so a reload makes area_ point to the new
  // one.
  area_ = slot ? static_cast<const kv::WorkArea*>(slot->words[kv::kWorkAreaWord]) : nullptr;
  if (!area_) throw FileError(module_path_ + ": the module set up no work area");
}

const kv::FormatDescriptor& Session::descriptor(int format) const {
  return catalogue_->descriptors[format];
}

// Format numbers start at 0 but their routines at entry 1 of the list, so format 7 is entry 8.
kv::LayoutRoutine Session::routine(int format) const { return routines_->routines[1 + format]; }

uint32_t Session::format(int format, int32_t width, int32_t decimals, double value,
                         uint8_t* field) {
  // Fields not set below stay zero. The value is passed as the address of this call's own
  // parameter, which is valid only until the routine returns.
  kv::FormatRequest request = {};
  request.width = width;
  request.decimals = decimals;
  request.value = &value;
  request.output = field;
  // The width is also given as the size of the output, so the caller's field must have at least
  // that many bytes. The routine's status is returned unchanged.
  request.output_size = width;
  return routine(format)(&request);
}

void load_language_data(Session& session, const HostOptions& options) {
  // The order of choice is --messages, then KESTRVOL_DATA, then the file near the program.
  const std::string path = options.messages.empty() ? bundled_data_path() : options.messages;
  session.load(read_messages(path));
}

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------
namespace {

// Exactly `count` digits from text[*i] on.
bool digits(const std::string& text, size_t* i, size_t count, int64_t* out) {
  // A failure leaves *out untouched but may have moved *i, which is fine for callers that give up
  // then. A surplus digit is not read: in "2024-001-05" the month reads as 00 and the next
  // expected "-" fails.
  int64_t value = 0;
  for (size_t n = 0; n < count; ++n, ++*i) {
    if (*i >= text.size() || text[*i] < '0' || text[*i] > '9') return false;
    value = value * 10 + (text[*i] - '0');
  }
  *out = value;
  return true;
}

bool expect(const std::string& text, size_t* i, char c) {
  if (*i >= text.size() || text[*i] != c) return false;
  ++*i;
  return true;
}

[[noreturn]] void bad_value(const std::string& text, const char* why) {
  throw UsageError("bad value \"" + text + "\": " + why);
}

}  // namespace

Value parse_value(const std::string& text) {
  Value v;
  v.text = text;
  if (!text.empty() && text[0] == '@') {
    v.kind = Value::kRaw;
    const char* start = text.c_str() + 1;
    char* end = nullptr;
    v.raw = std::strtod(start, &end);
    // The first test catches "@" with no number after it, the second a number with something
    // behind it, such as "@12x".
    if (end == start || *end != '\0') bad_value(text, "@ must be followed by a number");
    return v;
  }
  // The year: four digits or more (years past 9999 lie in the date range).
  size_t i = 0;
  int64_t year = 0;
  // At most nine digits are read, which keeps the year and the second count derived from it well
  // inside 64 bits. A tenth digit fails the "-" test below.
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i < 9) {
    year = year * 10 + (text[i] - '0');
    ++i;
  }
  int64_t month = 0;
  int64_t day = 0;
  if (i < 4 || !expect(text, &i, '-') || !digits(text, &i, 2, &month) || !expect(text, &i, '-') ||
      !digits(text, &i, 2, &day)) {
    bad_value(text, "expected YYYY-MM-DD, YYYY-MM-DDTHH:MM:SS[.fff] or @NUMBER");
  }
  if (month < 1 || month > 12 || day < 1 || day > 31) bad_value(text, "no such date");
  v.day = kvhost::days_from_civil(year, static_cast<int>(month), static_cast<int>(day));
  const kvhost::CivilDate back = kvhost::civil_from_days(v.day);
  // Days up to 31 pass the test above for any month. Converting to a day count and back exposes
  // those the month lacks: 2023-02-29 does not come back as itself.
  if (back.year != year || back.month != month || back.day != day) bad_value(text, "no such date");
  if (i == text.size()) {
    v.kind = Value::kDate;
    return v;
  }
  int64_t hour = 0;
  int64_t minute = 0;
  int64_t second = 0;
  if (!expect(text, &i, 'T') || !digits(text, &i, 2, &hour) || !expect(text, &i, ':') ||
      !digits(text, &i, 2, &minute) || !expect(text, &i, ':') || !digits(text, &i, 2, &second)) {
    bad_value(text, "expected YYYY-MM-DDTHH:MM:SS[.fff] after the date");
  }
  if (hour > 23 || minute > 59 || second > 59) bad_value(text, "no such time of day");
  v.kind = Value::kDateTime;
  // Seconds on the same zero day as v.day: 08:30:05 adds 8 * 3600 + 30 * 60 + 5 = 30605 to the
  // day's 86400-fold. The fraction is kept apart.
  v.second = v.day * 86400 + hour * 3600 + minute * 60 + second;
  if (i < text.size()) {
    const size_t dot = i;
    if (!expect(text, &i, '.') || i == text.size()) bad_value(text, "expected digits after \".\"");
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i != text.size()) bad_value(text, "unexpected text after the seconds");
    // Counts the digits as typed, trailing zeros included: ".250" gives 3 digits and the fraction
    // 0.25.
    v.fraction_digits = static_cast<int>(i - dot - 1);
    v.fraction = std::strtod(("0" + text.substr(dot)).c_str(), nullptr);
  }
  return v;
}

// One value can serve formats that count days and the one that counts seconds. A plain date means
// midnight for the latter, so day 100 gives 8640000; a date with a time loses the time for the
// others. A raw number goes through unchanged, whatever the format counts.
double Value::for_format(int format) const {
  const bool seconds = format == 7;  // HUNDFDT counts seconds
  switch (kind) {
    case kDate:
      return seconds ? static_cast<double>(day) * 86400.0 : static_cast<double>(day);
    case kDateTime:
      return seconds ? static_cast<double>(second) + fraction : static_cast<double>(day);
    case kRaw:
      break;
  }
  return raw;
}

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------
void set_binary_streams() {
#ifdef _WIN32
  // Windows text mode would turn each "\n" written into "\r\n" and alter raw field bytes too. The
  // other platforms make no such difference, so nothing is done there.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
}

void write_all(std::FILE* stream, const char* bytes, size_t length) {
  // A length of 0 is skipped, so the pointer is not used then. Success here may only mean the
  // bytes reached the stream's buffer; finish_output() finds the errors that show later.
  if (length > 0 && std::fwrite(bytes, 1, length, stream) != length)
    throw FileError(output_error(stream, errno));
}

void write_all(std::FILE* stream, const std::string& text) {
  write_all(stream, text.data(), text.size());
}

void finish_output(std::FILE* stream) {
  // Flushing brings out late failures such as a full disk, and ferror also catches one from an
  // earlier write. A command calls this before it answers its status, so lost output does not pass
  // as success.
  if (std::fflush(stream) != 0 || std::ferror(stream)) throw FileError(output_error(stream, errno));
}

std::string hex_status(uint32_t status) {
  static const char kHex[] = "0123456789abcdef";
  std::string out(8, '0');
  // Filled from the last digit backwards, one per four bits, so leading zeros remain: 0x1a gives
  // "0000001a".
  for (int i = 7; i >= 0; --i) {
    out[static_cast<size_t>(i)] = kHex[status & 0xf];
    status >>= 4;
  }
  return out;
}

}  // namespace kvcli
