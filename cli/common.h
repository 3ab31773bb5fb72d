// What the kestrvol commands share: option reading, values, the bundled
// data, the module on the replacement host, and text conversion.
#ifndef KESTRVOL_CLI_COMMON_H
#define KESTRVOL_CLI_COMMON_H

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "module/work_area.h"
#include "host/host.h"

namespace kvcli {

// A bad command line: main prints "kestrvol COMMAND: MESSAGE" and exits 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A file or module that cannot be used: the same line, exit 2.
struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The arguments of one command, read front to back. An option's value is
// the next argument or follows "=" ("--width 12", "--width=12").
class Args {
 public:
  Args(int argc, char** argv, int first);
  bool done() const { return next_ >= args_.size(); }
  // The next argument is --NAME (with no value): consumes it.
  bool flag(const char* name);
  // The next argument is --NAME with a value: consumes both.
  bool value(const char* name, std::string* out);
  // The next argument is not an option: consumes it. "--" ends the options.
  bool positional(std::string* out);
  // The next argument, for an error message.
  const std::string& peek() const { return args_[next_]; }
  // Throws the error for an argument no rule took.
  [[noreturn]] void reject() const;

 private:
  std::vector<std::string> args_;
  size_t next_;
  bool options_ended_ = false;
};

int parse_int(const std::string& text, const char* what, int low, int high);

// Options every command that loads the module takes.
struct HostOptions {
  std::string messages;  // empty: the bundled data
  int highest_language = 13;
  bool double_byte = false;
  std::string module;    // empty: the module of this build
};
// Takes --messages, --highest-language, --double-byte and --module.
bool take_host_option(Args& args, HostOptions* options);
extern const char kHostOptionsHelp[];

// The command line of a command that takes the host options and nothing
// else. Answers false when --help was asked for: the help (the command's
// text, then the host options') is written and the command is done.
bool read_host_options_only(Args& args, const char* help, HostOptions* options);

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

// The bundled data: KESTRVOL_DATA, else data/languages.msg next to the
// folder of the program (build/<kind>/data/languages.msg).
std::string bundled_data_path();
// Reads a messages file; throws FileError with the reader's one-line reason.
kvhost::MessageTable read_messages(const std::string& path);

// The module loaded on a host, with its catalogue and routines.
class Session {
 public:
  // Loads the module; throws FileError when it cannot be loaded or started.
  explicit Session(const HostOptions& options);
  kvhost::Host& host() { return host_; }
  // Hands the messages to the host in a fresh task environment and makes the
  // catalogue calls there (types 1 and 2); throws FileError when the module
  // answers with no catalogue.
  void load(kvhost::MessageTable messages);
  const kv::FormatDescriptor& descriptor(int format) const;
  kv::LayoutRoutine routine(int format) const;
  // What the module made of the language data in the current environment.
  const kv::WorkArea& area() const { return *area_; }
  // One layout call: the field gets width bytes; answers the status.
  uint32_t format(int format, int32_t width, int32_t decimals, double value, uint8_t* field);

 private:
  kvhost::Host host_;
  kvhost::Module module_;
  std::string module_path_;
  kv::FormatCatalogue* catalogue_ = nullptr;
  kv::RoutineList* routines_ = nullptr;
  const kv::WorkArea* area_ = nullptr;
};

// The messages the options name (or the bundled data), loaded.
void load_language_data(Session& session, const HostOptions& options);

// Names of the ten routines, by index.
extern const char* const kRoutineNames[kv::kRoutineCount];

// A value of show: a day count, a second count or a raw host value.
struct Value {
  enum Kind { kDate, kDateTime, kRaw } kind;
  std::string text;      // as given
  int64_t day = 0;       // date and date-time: the day count
  int64_t second = 0;    // date-time: whole seconds since day 0
  double fraction = 0;   // date-time: the fraction of a second
  int fraction_digits = 0;
  double raw = 0;        // raw
  double for_format(int format) const;  // the host value handed to a format
};
// Parses YYYY-MM-DD, YYYY-MM-DDTHH:MM:SS[.fff] or @NUMBER; throws UsageError.
Value parse_value(const std::string& text);

// stdin, stdout and stderr in binary mode (Windows writes "\n" as it is).
void set_binary_streams();

// Writes bytes, throwing FileError when the stream fails (a full disk, a
// closed pipe), so that no partial output passes as success.
void write_all(std::FILE* stream, const char* bytes, size_t length);
void write_all(std::FILE* stream, const std::string& text);
void finish_output(std::FILE* stream);

std::string hex_status(uint32_t status);

}  // namespace kvcli

#endif
