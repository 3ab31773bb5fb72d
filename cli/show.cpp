// kestrvol show: the fields the module writes for a few values.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/session.h"
#include "cli/text.h"
#include "cli/values.h"
#include "host/format_names.h"

namespace kvcli {

namespace {

// Shows how the module formats the values named on the command line. run_show turns the arguments
// into ShowOptions, opens a session, loads the language data and then, for each value, prints a
// heading followed by lines from Shower. Shower asks the session to format into a byte field,
// which the text converter makes printable. The load has to come before the headings, since these
// may already need a format descriptor for the number of decimals.
const char kHelp[] =
    "usage: kestrvol show [OPTIONS] VALUE...\n"
    "\n"
    "Formats each VALUE with the module and shows the fields, the text between\n"
    "\"[\" and \"]\" so that blanks are visible, and the status in hex when it is\n"
    "not 0. VALUE is one of\n"
    "  YYYY-MM-DD                a date of the proleptic Gregorian calendar\n"
    "  YYYY-MM-DDTHH:MM:SS[.fff] a date and time of day\n"
    "  @NUMBER                   a raw host value, handed to every format as it is\n"
    "                            (a day count; a second count for HUNDFDT)\n"
    "A date goes to HUNDFDT as the second count of its midnight; a date and time\n"
    "goes to the date formats as its day count. Day 0 is 1960-01-01; the module\n"
    "formats days -138054 (1582-01-08) to 6589335 (20000-12-26) and writes stars\n"
    "with status 8001d815 outside them.\n"
    "\n"
    "Without --format, all nine formats at their default widths, one a line.\n"
    "With --widths all, for each format one line per width from its smallest to\n"
    "its largest: the width, the field and the status.\n"
    "\n"
    "Options:\n"
    "  --format NAME            only this format (HUNDFDD, HUNDFDE, HUNDFDN,\n"
    "                           HUNDFWDX, HUNDFWKX, HUNDFMN, HUNDFMY, HUNDFDT,\n"
    "                           HUNDFDWN); may be given more than once\n"
    "  --width W                every field W bytes wide, 1 to 1000\n"
    "  --widths all             every width of each format\n"
    "  --decimals D             decimals for HUNDFDT, 0 to 1000 (default: the\n"
    "                           digits of the value's fraction of a second, at\n"
    "                           most the format's largest decimals; without a\n"
    "                           fraction the format's default decimals)\n";

// The parsed command line. Numeric fields use values that the parser cannot produce, 0 for width
// and -1 for decimals, to record that an option is absent.
struct ShowOptions {
  HostOptions host;
  TextOptions text;
  std::vector<int> formats;
  int width = 0;  // 0: the default width of each format
  bool all_widths = false;
  int decimals = -1;  // -1: chosen per value
  std::vector<Value> values;
};

// Reads all arguments first and checks combinations afterwards, so the order of options does not
// matter. *help is only ever set to true here; the caller must initialise it to false.
ShowOptions read_options(Args& args, bool* help) {
  ShowOptions o;
  std::string value;
  while (!args.done()) {
    if (args.flag("--help") || args.flag("-h")) {
      *help = true;
      // Leaves before the checks below, so help works without a VALUE. The options returned with
      // it may be incomplete and must not be used.
      return o;
    }
    if (take_host_option(args, &o.host) || take_text_option(args, &o.text)) continue;
    if (args.value("--format", &value)) {
      const int k = kvhost::format_index(value);
      if (k < 0) throw UsageError("unknown format " + value);
      // A format named twice is kept once, at its first place; output follows the order in which
      // the formats were given.
      if (std::find(o.formats.begin(), o.formats.end(), k) == o.formats.end())
        o.formats.push_back(k);
    } else if (args.value("--width", &value)) {
      o.width = parse_int(value, "--width", 1, 1000);
    } else if (args.value("--widths", &value)) {
      if (value != "all") throw UsageError("--widths takes only \"all\"");
      o.all_widths = true;
    } else if (args.value("--decimals", &value)) {
      o.decimals = parse_int(value, "--decimals", 0, 1000);
    } else if (args.positional(&value)) {
      o.values.push_back(parse_value(value));
    } else {
      args.reject();
    }
  }
  if (o.width != 0 && o.all_widths) throw UsageError("--width and --widths all exclude each other");
  if (o.values.empty()) throw UsageError("no VALUE given");
  // Having no --format means all formats, so the code after this can rely on a list that is not
  // empty.
  if (o.formats.empty()) {
    for (int k = 0; k < kv::kFormatCount; ++k) o.formats.push_back(k);
  }
  return o;
}

// A format index, to be compared with the entries of ShowOptions::formats. It is unrelated to
// Value::kDateTime, which is a kind of value.
constexpr int kDateTime = 7;  // HUNDFDT

// An explicit --decimals wins and is not fitted to the format's limits. Otherwise a fraction's
// digit count is: with limits 0 to 3, six digits give 3 and two give 2. Dates, raw values and
// times without a fraction take the default.
int decimals_for(const ShowOptions& o, const Value& v, const kv::FormatDescriptor& d) {
  if (o.decimals >= 0) return o.decimals;
  if (v.kind == Value::kDateTime && v.fraction_digits > 0)
    return std::max<int>(d.min_decimals, std::min<int>(v.fraction_digits, d.max_decimals));
  return d.default_decimals;
}

// "2004-06-16: day 16238, second 1402876800; HUNDFDT with 0 decimals"
std::string heading(const ShowOptions& o, const Value& v, Session& session) {
  std::string out = v.text + ":";
  if (v.kind == Value::kRaw) {
    out += " raw host value";
  } else {
    // A date has no time of day, so its second count is that of midnight: day 1 gives 86400.
    const int64_t second = v.kind == Value::kDate ? v.day * 86400 : v.second;
    out += " day " + std::to_string(v.day) + ", second " + std::to_string(second);
    if (v.fraction_digits > 0) {
      // A positive digit count implies a "." in the text. Without one, dot would be npos and
      // substr would throw.
      const size_t dot = v.text.find('.');
      out += v.text.substr(dot);
    }
  }
  // The decimals are named only if HUNDFDT is among the chosen formats. They are worked out by the
  // same function as for the field itself, so the heading and the field agree.
  if (std::find(o.formats.begin(), o.formats.end(), kDateTime) != o.formats.end()) {
    const int d = decimals_for(o, v, session.descriptor(kDateTime));
    out += "; HUNDFDT with " + std::to_string(d) + (d == 1 ? " decimal" : " decimals");
  }
  return out + "\n";
}

// Holds references, so the options, session and converter must outlive it. The field buffer is
// shared by all calls and overwritten by each.
struct Shower {
  const ShowOptions& options;
  Session& session;
  const TextConverter& converter;
  std::vector<uint8_t> field;

  // "[field]" and the status when it is not 0.
  std::string field_text(int format, int width, const Value& v) {
    // Sets the size and clears what the previous field left. The width must be at least 1, which
    // the callers see to; a negative one would turn into a huge size in the cast.
    field.assign(static_cast<size_t>(width), 0);
    const int d = decimals_for(options, v, session.descriptor(format));
    // for_format supplies the number that suits this format. A status other than 0 does not end
    // the run: the field is still shown, with the status behind it.
    const uint32_t status = session.format(format, width, d, v.for_format(format), field.data());
    std::string out = "[" + converter.convert(field.data(), field.size()) + "]";
    if (status != 0) out += " " + hex_status(status);
    return out;
  }

  // Each line goes out as it is made (stdio buffers it), so that memory
  // stays at one field however many widths a format has.
  void one_line_each(const Value& v) {
    char head[40];
    for (int k : options.formats) {
      // --width applies to all chosen formats alike; without it the width can differ from line to
      // line.
      const int width = options.width != 0 ? options.width : session.descriptor(k).default_width;
      std::snprintf(head, sizeof head, "  %-8s %4d ", kvhost::format_name(k), width);
      // A default width below 1 gives no field to format, so a note is printed in its place and
      // field_text is not called.
      write_all(stdout, head + (width >= 1 ? field_text(k, width, v) : "(no default width)") +
                            "\n");
    }
  }

  void every_width(const Value& v) {
    char head[80];
    for (int k : options.formats) {
      const kv::FormatDescriptor& d = session.descriptor(k);
      // A smallest width of 0 would mean an empty field, so the lines start at 1 even then, while
      // the heading shows the descriptor's own figure. If the largest width is below 1, the
      // heading stands alone.
      const int low = std::max<int>(1, d.min_width);
      std::snprintf(head, sizeof head, "%s, widths %d to %d:\n", kvhost::format_name(k),
                    d.min_width, d.max_width);
      write_all(stdout, head);
      for (int w = low; w <= d.max_width; ++w) {
        // Reuses the buffer of the heading, which has already been written out.
        std::snprintf(head, sizeof head, "%4d ", w);
        write_all(stdout, head + field_text(k, w, v) + "\n");
      }
    }
  }
};

}  // namespace

// Help is answered before a session is opened, so it needs neither the module nor language data.
// Exceptions pass through to the caller.
int run_show(int argc, char** argv) {
  Args args(argc, argv, 2);
  bool help = false;
  ShowOptions options = read_options(args, &help);
  if (help) {
    write_all(stdout, std::string(kHelp) + kTextOptionsHelp + kHostOptionsHelp);
    finish_output(stdout);
    return 0;
  }
  const TextConverter converter(options.text);
  Session session(options.host);
  // Must precede the loop: loading is what makes the module deliver its catalogue, and the
  // headings and fields use the descriptors.
  load_language_data(session, options.host);
  Shower shower{options, session, converter, {}};
  for (size_t i = 0; i < options.values.size(); ++i) {
    const Value& v = options.values[i];
    // The blank line goes before each value but the first, so the output neither starts nor ends
    // with one.
    if (i > 0) write_all(stdout, "\n");
    write_all(stdout, heading(options, v, session));
    if (options.all_widths) {
      shower.every_width(v);
    } else {
      shower.one_line_each(v);
    }
  }
  finish_output(stdout);
  return 0;
}

}  // namespace kvcli
