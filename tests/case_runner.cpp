// case_runner: runs case files against the module of this build and prints
// every failing case. Built for Linux and for Windows, so that the same
// cases pin the output of both builds.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/format_names.h"
#include "host/module.h"
#include "tests/support/case_file.h"

namespace {

// Runs case files from the command line and turns the outcome into an exit code. The options are
// read first, then gaps in them are filled with the default module and the default case files, and
// the module is loaded once into a runner that serves every file. Each file is parsed and run in
// turn, and its counts go into the totals that decide the exit code.
const char kUsage[] =
    "usage: case_runner [--module PATH] ROOT [FILE...]\n"
    "Runs output-pinning case files against the kestrvol module.\n"
    "  ROOT           the source tree; messages files are read relative to it\n"
    "  FILE           case files to run (default: every ROOT/tests/cases/*.cases)\n"
    "  --module PATH  the module file (default: KESTRVOL_MODULE, else the module\n"
    "                 of this build next to the program's folder)\n"
    "Prints each failing case and ends with \"N passed, N failed\"; exits 1 when\n"
    "a case fails or a file cannot be read, 2 on a usage error.\n";

// An empty member means not given: main fills in the module and the files, while an empty root is
// a usage error.
struct Options {
  std::string module;
  std::string root;
  std::vector<std::string> files;
};

// 0: run; 1: --help shown; 2: usage error.
int parse_options(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 1;
    }
    if (arg == "--module") {
      if (i + 1 >= argc) {
        std::fputs("case_runner: --module needs a path\n", stderr);
        return 2;
      }
      options->module = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone - is too short to count as an option and is taken as a path instead.
      std::fprintf(stderr, "case_runner: unknown option %s (see --help)\n", arg.c_str());
      return 2;
    } else if (options->root.empty()) {
      options->root = arg;
    } else {
      options->files.push_back(arg);
    }
  }
  if (options->root.empty()) {
    std::fputs("case_runner: no ROOT given (see --help)\n", stderr);
    return 2;
  }
  return 0;
}

// The name a file goes by in reports: relative to the root when inside it.
std::string display_name(const std::string& path, const std::string& root) {
  // The slash keeps a root of /src from matching /src2/a.cases, which would then be reported under
  // a cut-off name.
  std::string prefix = root + "/";
  if (path.compare(0, prefix.size(), prefix) == 0) return path.substr(prefix.size());
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  int parsed = parse_options(argc, argv, &options);
  if (parsed != 0) return parsed == 1 ? 0 : 2;
  if (options.module.empty()) options.module = kvhost::default_module_path();
  if (options.files.empty()) options.files = kvtest::default_case_files(options.root);
  if (options.files.empty()) {
    std::fprintf(stderr, "case_runner: no case files under %s/tests/cases\n",
                 options.root.c_str());
    // The summary line is printed on the early exits too, and with one failure, so that a run that
    // checked nothing does not look like a pass.
    std::puts("0 passed, 1 failed");
    return 1;
  }

  kvtest::CaseRunner runner;
  std::string error;
  if (!runner.load_module(options.module, &error)) {
    std::fprintf(stderr, "case_runner: %s\n", error.c_str());
    std::puts("0 passed, 1 failed");
    return 1;
  }
  std::printf("module: %s\n", options.module.c_str());

  int passed = 0;
  int failed = 0;
  for (const std::string& path : options.files) {
    std::string name = display_name(path, options.root);
    kvtest::CaseFile file;
    if (!kvtest::load_case_file(path, name, &file, &error)) {
      std::printf("FAIL %s\n", error.c_str());
      // A file that cannot be read or parsed counts as one failure, which rules out exit code 0,
      // and the remaining files still run.
      ++failed;
      continue;
    }
    kvtest::FileResult result = runner.run(file, options.root);
    for (const std::string& failure : result.failures) std::printf("FAIL %s\n", failure.c_str());
    std::printf("%s: %d of %d cases passed\n", name.c_str(), result.passed,
                result.passed + result.failed);
    passed += result.passed;
    failed += result.failed;
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
