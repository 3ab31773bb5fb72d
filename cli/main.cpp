// kestrvol: the format module on the replacement host, from the command line.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/output_errors.h"

namespace {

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
    "  batch             format requests read from standard input (a fixed\n"
    "                    protocol for scripts and other implementations)\n"
    "\n"
    "\"kestrvol COMMAND --help\" tells more about each. Exit status 2 means a bad\n"
    "command line or a file that cannot be used; the message says which.\n";

struct Command {
  const char* name;
  int (*run)(int, char**);
};

const Command kCommands[] = {
    {"show", kvcli::run_show},
    {"catalogue", kvcli::run_catalogue},
    {"check", kvcli::run_check},
    {"batch", kvcli::run_batch},
};

}  // namespace

int main(int argc, char** argv) {
  kvcli::set_binary_streams();
  kvcli::keep_write_errors();
  if (argc < 2) {
    std::fputs("kestrvol: no command given (see kestrvol --help)\n", stderr);
    return 2;
  }
  const std::string name = argv[1];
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
  for (const Command& command : kCommands) {
    if (name != command.name) continue;
    try {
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
