// Reading a command's arguments (cli/common/args.h).
#include "cli/common/args.h"

#include <cstdint>
#include <cstring>

namespace kvcli {

Args::Args(int argc, char** argv, int first) : next_(0) {
  for (int i = first; i < argc; ++i) args_.push_back(argv[i]);
}

bool Args::flag(const char* name) {
  if (done() || options_ended_ || args_[next_] != name) return false;
  ++next_;
  return true;
}

bool Args::value(const char* name, std::string* out) {
  if (done() || options_ended_) return false;
  const std::string& arg = args_[next_];
  const size_t length = std::strlen(name);
  // The prefix test alone would let a longer option through: for --width, "--widths" passes here
  // and is turned away below, where the next character is neither the end nor "=".
  if (arg.compare(0, length, name) != 0) return false;
  if (arg.size() == length) {
    // The following argument is taken whatever it looks like, even "--" or another option; only a
    // missing one is an error.
    if (next_ + 1 >= args_.size()) throw UsageError(std::string(name) + " needs a value");
    *out = args_[next_ + 1];
    next_ += 2;
    return true;
  }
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
    // The flag is set by now, so the second call hands back another "--" as a plain value. With
    // nothing after the marker the answer is false, although the marker has been consumed.
    return positional(out);
  }
  // A lone "-" and negative numbers are values, not options.
  if (!options_ended_ && arg.size() > 1 && arg[0] == '-' &&
      !(arg[1] >= '0' && arg[1] <= '9')) {
    return false;
  }
  *out = arg;
  ++next_;
  return true;
}

void Args::reject() const {
  const std::string& arg = args_[next_];
  if (arg.size() > 1 && arg[0] == '-') throw UsageError("unknown option " + arg);
  throw UsageError("unexpected argument " + arg);
}

int parse_int(const std::string& text, const char* what, int low, int high) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) throw UsageError(std::string(what) + " \"" + text + "\" is not an integer");
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9')
      throw UsageError(std::string(what) + " \"" + text + "\" is not an integer");
    value = value * 10 + (c - '0');
    // Stops long before value can overflow int64_t. A number this large is beyond a 32-bit int, so
    // the range check below refuses it whatever characters are left unread.
    if (value > 100000000000LL) break;
  }
  if (negative) value = -value;
  if (value < low || value > high) {
    throw UsageError(std::string(what) + " " + text + " is outside " + std::to_string(low) +
                     " to " + std::to_string(high));
  }
  return static_cast<int>(value);
}

}  // namespace kvcli
