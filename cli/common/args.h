// A command's arguments: the two errors a command throws, the argument
// reader and integer options.
#ifndef KESTRVOL_CLI_COMMON_ARGS_H
#define KESTRVOL_CLI_COMMON_ARGS_H

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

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

}  // namespace kvcli

#endif
