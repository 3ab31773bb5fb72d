// kestrvol: the format module on the replacement host, from the command line.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "cli/commands.h"
#include "cli/common/args.h"
#include "cli/common/output.h"
#include "host/host.h"
#include "host/module.h"
#include "host/platform.h"
#include "kestrvol_version.h"

namespace {

// Dispatches the command line: main looks at argv[1], answers the help and version requests itself
// and hands any other name to the matching entry of kCommands, with argc and argv unchanged.
// Commands report trouble by throwing; main turns the exception into one message on standard error
// and status 2, while a normal return value becomes the exit status. A version request goes
// through run_version, which loads and starts the module to read its image information.
const char kHelp[] =
    "usage: kestrvol COMMAND [OPTIONS] [ARGUMENTS]\n"
    "\n"
    "Loads the kestrvol format module (kestrvol.so, or kestrvol.dll in the\n"
    "Windows build) on the replacement host with the bundled language data or\n"
    "a messages file, and formats dates with it.\n"
    "\n"
    "Commands:\n"
    "  show VALUE...     the formats' fields for dates, date-times or raw values\n"
    "  catalogue         the nine format descriptors and their routines\n"
    "  check FILE        lint a messages file of language data\n"
    "  init --locale L   write language data from a glibc locale source\n"
    "  batch             format requests read from standard input (a fixed\n"
    "                    protocol for scripts and other implementations)\n"
    "\n"
    "\"kestrvol COMMAND --help\" tells more about each. Exit status 2 means a bad\n"
    "command line or a file that cannot be used (unreadable, not a messages\n"
    "file, no complete language for show, catalogue and batch); the message says\n"
    "which.\n"
    "\n"
    "kestrvol --version [--module PATH] prints the tool's version and the image\n"
    "information of the module it loads.\n";

const char kVersionHelp[] =
    "usage: kestrvol --version [--module PATH]\n"
    "\n"
    "Prints the tool's version, the module file it loads on the replacement\n"
    "host and what the module's image information names: the release text,\n"
    "the build text, the build date and the notice. A module that cannot be\n"
    "loaded gives one line on standard error and exit status 2.\n"
    "\n"
    "  --module PATH  the module file (default: KESTRVOL_MODULE, else\n"
    "                 kestrvol.so / kestrvol.dll next to bin/)\n";

// A text of the image information: its bytes up to the first zero byte,
// never past the field.
std::string image_text(const char* text, size_t size) {
  // The bound is tested before the byte, so a field with no zero byte is read to its end and no
  // further: for size 4 and the bytes "ABCD", n stops at 4.
  size_t n = 0;
  while (n < size && text[n] != 0) ++n;
  return std::string(text, n);
}

// Parsing starts at argv[2], behind the program name and --version. Help returns before a module
// path is chosen, so it needs no module file. Failures leave as exceptions for main to report.
int run_version(int argc, char** argv) {
  kvcli::Args args(argc, argv, 2);
  std::string module_path;
  while (!args.done()) {
    if (args.flag("--help") || args.flag("-h")) {
      kvcli::write_all(stdout, kVersionHelp);
      kvcli::finish_output(stdout);
      return 0;
    }
    if (args.value("--module", &module_path)) {
      // Further down an empty path means that the option was not given, so an empty argument is
      // refused here instead of quietly selecting the default module.
      if (module_path.empty()) throw kvcli::UsageError("--module needs a file name");
      continue;
    }
    args.reject();
  }
  if (module_path.empty()) module_path = kvhost::default_module_path();
  // Declared ahead of the module, so the host is destroyed after it. Both live until the return,
  // which covers the reads through image below.
  kvhost::Host host;
  kvhost::Module module;
  std::string error;
  if (!module.load(module_path, &error)) throw kvcli::FileError(error);
  const kv::ImageInformation* image = module.start(host, &error);
  // The message from start gets the module path put in front; the one from load above is passed on
  // as it stands.
  if (image == nullptr) throw kvcli::FileError(module_path + ": " + error);
  // The build date follows two zero bytes; the notice is a zero-ended text
  // of one line.
  const size_t kNoticeLimit = 256;
  // A null notice becomes an empty text. A longer one is cut at 256 bytes, which also bounds the
  // search for its zero byte.
  std::string notice = image->notice != nullptr ? image_text(image->notice, kNoticeLimit) : "";
  std::string text = "kestrvol " KV_VERSION "\n"
                     "module " + module_path + "\n" +
                     "  release:    " + image_text(image->release, sizeof image->release) + "\n" +
                     "  build:      " + image_text(image->build, sizeof image->build) + "\n" +
                     "  build date: " +
                     image_text(image->build_date + 2, sizeof image->build_date - 2) + "\n" +
                     "  notice:    " + notice + "\n";
  kvcli::write_all(stdout, text);
  kvcli::finish_output(stdout);
  return 0;
}

// A command's name as typed and its entry point, which receives main's whole argument list and
// returns the exit status.
struct Command {
  const char* name;
  int (*run)(int, char**);
};

const Command kCommands[] = {
    {"show", kvcli::run_show},
    {"catalogue", kvcli::run_catalogue},
    {"check", kvcli::run_check},
    {"batch", kvcli::run_batch},
    {"init", kvcli::run_init},
};

}  // namespace

// The two stream calls come first because every path below may write. The argc test must precede
// the use of argv[1].
int main(int argc, char** argv) {
  kvhost::set_binary_streams();
  kvhost::keep_write_errors();
  if (argc < 2) {
    std::fputs("kestrvol: no command given (see kestrvol --help)\n", stderr);
    return 2;
  }
  const std::string name = argv[1];
  // This branch has its own handler because it runs outside the command loop: help that cannot be
  // written ends with status 2, not 0.
  if (name == "--help" || name == "-h" || name == "help") {
    try {
      kvcli::write_all(stdout, kHelp);
      kvcli::finish_output(stdout);
    } catch (const kvcli::FileError& e) {
      std::fprintf(stderr, "kestrvol: %s\n", e.what());
      return 2;
    }
    return 0;
  }
  if (name == "--version") {
    try {
      return run_version(argc, argv);
    } catch (const kvcli::UsageError& e) {
      std::fprintf(stderr, "kestrvol --version: %s (see kestrvol --version --help)\n", e.what());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kestrvol --version: %s\n", e.what());
    }
    // Reached only after one of the handlers above has printed its message, since run_version's
    // result is returned from inside the try block.
    return 2;
  }
  for (const Command& command : kCommands) {
    if (name != command.name) continue;
    try {
      // Handlers are tried in order, so the specific types stand before std::exception; the usage
      // one alone adds the pointer to the command's help.
      return command.run(argc, argv);
    } catch (const kvcli::UsageError& e) {
      std::fprintf(stderr, "kestrvol %s: %s (see kestrvol %s --help)\n", command.name, e.what(),
                   command.name);
    } catch (const kvcli::FileError& e) {
      std::fprintf(stderr, "kestrvol %s: %s\n", command.name, e.what());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kestrvol %s: %s\n", command.name, e.what());
    }
    return 2;
  }
  std::fprintf(stderr, "kestrvol: unknown command %s (see kestrvol --help)\n", name.c_str());
  return 2;
}
