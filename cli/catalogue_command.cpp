// kestrvol catalogue: the nine descriptors the module gives, one a line.
#include <string>

#include "contract/formats.h"
#include "cli/common/args.h"
#include "cli/commands.h"
#include "cli/common/output.h"
#include "cli/common/session.h"

namespace kvcli {

namespace {

// Prints a table with one row per format, built from language data loaded into a Session.
// run_catalogue reads the options, loads the data, then takes the figures of a row from its
// descriptor and the routine from the work area, so the load must come before the loop. The rows
// gather in one string that is written once at the end.
const char kHelp[] =
    "usage: kestrvol catalogue [--messages FILE] [--input-encoding UTF-8] [OPTIONS]\n"
    "\n"
    "Loads the language data through the module (handler types 1 and 2) and\n"
    "prints the nine format descriptors, one a line after a heading: name;\n"
    "smallest, largest and default width; kind; smallest, largest and default\n"
    "decimals; and the routine that serves the format (its index and name, or\n"
    "\"none\" when the language data name no routine 0 to 9: the format then\n"
    "writes stars with status 8001d816). Language data with which the module\n"
    "would format without one complete language (neither the language it reads\n"
    "first nor language 0 has all 17 of its messages) are refused: one line on\n"
    "standard error naming the missing messages, exit status 2.\n"
    "\n"
    "Options:\n";

// The 8-byte name field without its trailing blank or zero byte.
std::string name_of(const kv::FormatDescriptor& d) {
  // The size is passed because a name that fills all 8 bytes has no zero byte to end it.
  std::string name(d.name, sizeof d.name);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
  return name;
}

std::string routine_of(const Session& session, int format) {
  // The first number of a format's row is its routine index. It comes from the language data, so
  // it is tested before it indexes kRoutineNames.
  const int index = session.area().parameters[format][0];
  if (index < 0 || index >= kv::kRoutineCount)
    return "none (row " + std::to_string(format) + " names " + std::to_string(index) + ")";
  return std::to_string(index) + " " + kv::kRoutineNames[index];
}

}  // namespace

int run_catalogue(int argc, char** argv) {
  Args args(argc, argv, 2);
  HostOptions host_options;
  if (!read_host_options_only(args, kHelp, &host_options)) return 0;
  Session session(host_options);
  load_language_data(session, host_options);

  char line[160];
  // The heading uses the same column widths as the rows below, so a change to one format string
  // needs the same change in the other.
  std::snprintf(line, sizeof line, "%-8s %4s %4s %5s %4s %4s %4s %4s  %s\n", "format", "min",
                "max", "width", "kind", "dmin", "dmax", "dec", "routine");
  std::string out = line;
  for (int k = 0; k < kv::kFormatCount; ++k) {
    const kv::FormatDescriptor& d = session.descriptor(k);
    std::snprintf(line, sizeof line, "%-8s %4d %4d %5d %4d %4d %4d %4d  ", name_of(d).c_str(),
                  d.min_width, d.max_width, d.default_width, d.format_kind, d.min_decimals,
                  d.max_decimals, d.default_decimals);
    out += line + routine_of(session, k) + "\n";
  }
  write_all(stdout, out);
  finish_output(stdout);
  return 0;
}

}  // namespace kvcli
