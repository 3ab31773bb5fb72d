// The module on the replacement host for the commands: the host options,
// the bundled data and the session (cli/session.h).
#include "cli/session.h"

#include <cstdlib>
#include <utility>

#include "cli/output.h"
#include "host/module.h"

namespace kvcli {

// Sets up the module on the replacement host and feeds it language data. Command-line options are
// gathered in HostOptions, the Session constructor applies them to the host and opens the module,
// and load then installs a message table and has the module build its catalogue and work area. A
// session must be loaded before its work area exists, and it can be loaded again with other data.
// Problems with options are thrown as UsageError, those with files or the module as FileError.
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

// Ties the figures in the help to the constants: 16u << 20 is 16777216 bytes and 64u << 10 is
// 65536. Changing either constant stops the build until the text is brought into line.
static_assert(kvhost::kMessagesFileLimit == 16u << 20 && kvhost::kMessagesLineLimit == 64u << 10,
              "the help above gives the messages file limits as 16 MiB and 64 KiB");

// For commands without options of their own. False means that help was printed and the caller
// should end without doing its work; true means that the arguments are used up and options is
// filled in.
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

// Consumes one host option if the next argument is one. False leaves the argument to the caller,
// which lets commands try their own options afterwards. A repeated option overwrites the earlier
// value.
bool take_host_option(Args& args, HostOptions* options) {
  std::string value;
  if (args.value("--messages", &value)) {
    if (value.empty()) throw UsageError("--messages needs a file name");
    options->messages = value;
    return true;
  }
  if (args.value("--highest-language", &value)) {
    // The upper limit is the largest int16_t, so the cast in the Session constructor cannot change
    // the number.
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

// ---------------------------------------------------------------------------
// Language data
// ---------------------------------------------------------------------------
std::string bundled_data_path() {
  // A variable that is set but empty counts as not set, and the path is then built from the
  // program's location.
  const char* chosen = std::getenv("KESTRVOL_DATA");
  if (chosen != nullptr && chosen[0] != '\0') return chosen;
#ifdef _WIN32
  const char* const tail = "\\..\\data\\languages.msg";
#else
  const char* const tail = "/../data/languages.msg";
#endif
  const std::string program = kvhost::executable_path();
  // Both separators are searched for. "/opt/k/bin/kestrvol" gives the folder "/opt/k/bin" and so
  // "/opt/k/bin/../data/languages.msg"; a bare program name gives the current folder.
  const size_t cut = program.find_last_of("/\\");
  const std::string folder = cut == std::string::npos ? std::string(".") : program.substr(0, cut);
  return folder + tail;
}

kvhost::MessageTable read_messages(const std::string& path) {
  kvhost::MessageTable table;
  std::string error;
  if (!kvhost::load_messages_file(path, &table, &error)) throw FileError(error);
  return table;
}

// ---------------------------------------------------------------------------
// The session
// ---------------------------------------------------------------------------
Session::Session(const HostOptions& options) {
  // The host's settings are made before open, so they are in place when the module is opened on
  // it.
  kvhost::Host& host = loaded_.host();
  host.set_highest_language(static_cast<int16_t>(options.highest_language));
  host.set_double_byte(options.double_byte);
  std::string error;
  if (!loaded_.open(options.module, &error)) throw FileError(error);
}

void Session::load(kvhost::MessageTable messages) {
  // Every load gets a task environment of its own, so that the module
  // builds a fresh WorkArea for it.
  kvhost::Host& host = loaded_.host();
  // A null area_ marks that no load has set up a work area yet, and environment 0 is used; later
  // loads add an environment and take its index.
  int index = 0;
  if (area_ != nullptr) index = host.add_environment();
  host.set_current_environment(index);
  host.set_messages(std::move(messages));
  std::string error;
  // The environment and the messages must both be set by now, because this call makes the module
  // work with them. The work area is then looked up under the same index.
  if (!loaded_.ask_catalogue(&error)) throw FileError(error);
  area_ = kvhost::work_area(host, index);
  if (!area_) throw FileError(loaded_.module_path() + ": the module set up no work area");
}

void load_language_data(Session& session, const HostOptions& options) {
  const std::string path = options.messages.empty() ? bundled_data_path() : options.messages;
  // The file is read completely before load is entered, so an unreadable file leaves the session
  // as it was.
  session.load(read_messages(path));
}

}  // namespace kvcli
