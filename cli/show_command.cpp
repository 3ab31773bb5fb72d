// kestrvol show: the fields the module writes for a few values.
#include <algorithm>
#include <string>
#include <vector>

#include "contract/formats.h"
#include "cli/common/args.h"
#include "cli/batch_line/batch_line.h"
#include "cli/commands.h"
#include "cli/common/output.h"
#include "cli/common/session.h"
#include "cli/common/conversion.h"
#include "cli/common/values.h"
#include "host/calendar.h"
#include "host/format_names.h"
#include "contract/work_area.h"

namespace kvcli {

namespace {

// Shows how the module formats values from the command line or a built-in set of sample dates.
// run_show parses the arguments, opens a session, loads the language data and passes the values to
// Shower, which formats each field through the session and converts its bytes to text. Plain
// values are grouped by value and then by format; the sample is grouped by format, then width,
// then date. The text converter needs the result of the load, so session, load and converter come
// in that order.
const char kHelp[] =
    "usage: kestrvol show [OPTIONS] VALUE...\n"
    "       kestrvol show --sample [OPTIONS]\n"
    "\n"
    "Formats each VALUE with the module and shows the fields, the text between\n"
    "\"[\" and \"]\" so that blanks are visible, and the status in hex when it is\n"
    "not 0. VALUE is one of\n"
    "  YYYY-MM-DD                a date of the proleptic Gregorian calendar\n"
    "  YYYY-MM-DDTHH:MM:SS[.fff] a date and time of day, as one argument, with no\n"
    "                            zone or offset (a host value has none) and \".\"\n"
    "                            before the fraction of a second\n"
    "  @NUMBER                   a raw host value, handed to every format as it is\n"
    "                            (a day count; a second count for HUNDFDT)\n"
    "  now                       the machine's clock as a UTC date and time, to\n"
    "                            the second\n"
    "  today                     the machine's clock as a UTC date\n"
    "A date goes to HUNDFDT as the second count of its midnight; a date and time\n"
    "goes to the date formats as its day count. Day 0 is 1960-01-01; the module\n"
    "formats days -138054 (1582-01-08) to 6589335 (20000-12-26) and writes stars\n"
    "with status 8001d815 outside them. HUNDFDT rounds the seconds to its\n"
    "decimals, and a time that rounds up past 23:59:59 is written 24:00:00 on\n"
    "the same date (23:59:59.9996 with 3 decimals: 24:00:00.000, the date\n"
    "unchanged).\n"
    "\n"
    "Language data with which the module would format without one complete\n"
    "language (neither the language it reads first nor language 0 has all 17\n"
    "of its messages) are refused with one line naming the missing messages.\n"
    "\n"
    "Without --format, all nine formats at their default widths, one a line.\n"
    "With --widths, for each format a line \"NAME, widths MIN to MAX:\" and then\n"
    "one line per width (every width from its smallest to its largest, or the\n"
    "widths listed): the width, the field and the status.\n"
    "\n"
    "With --sample, no VALUE: twelve dates of 2010, one in each month (the first\n"
    "day from the 10th on that falls on the weekday), their weekdays Monday to\n"
    "Sunday in turn, so that every month and every weekday of the data shows.\n"
    "The first line names them and HUNDFDT's decimals; then for each format\n"
    "its line \"NAME, widths MIN to MAX:\" and, for every width (or the widths\n"
    "of --width or --widths), one line per date: the width, the date, its\n"
    "weekday (Mon to Sun, to read the data's names against), the field and the\n"
    "status:\n"
    "  HUNDFMN, widths 10 to 20:\n"
    "    10 2010-01-11 Mon [    január]\n"
    "\n"
    "Options:\n"
    "  --format NAME            only this format (HUNDFDD, HUNDFDE, HUNDFDN,\n"
    "                           HUNDFWDX, HUNDFWKX, HUNDFMN, HUNDFMY, HUNDFDT,\n"
    "                           HUNDFDWN); may be given more than once\n"
    "  --width W                every field W bytes wide, 1 to 1000\n"
    "  --widths all             every width of each format\n"
    "  --widths W,W,...         these widths of each format, each 1 to 1000\n"
    "  --sample                 the twelve sample dates above instead of VALUEs,\n"
    "                           at every width unless --width or --widths\n"
    "                           lists some\n"
    "  --decimals D             decimals for HUNDFDT, 0 to 1000 (default: the\n"
    "                           digits of the value's fraction of a second, at\n"
    "                           most the format's largest decimals; without a\n"
    "                           fraction the format's default decimals)\n";

// The parsed command line. Widths can be stated in three ways, width, all_widths or widths, and
// read_options lets at most one of them through. If none is set, values are shown at the default
// widths and the sample at every width.
struct ShowOptions {
  HostOptions host;
  TextOptions text;
  std::vector<int> formats;
  int width = 0;  // 0: the default width of each format
  bool all_widths = false;
  std::vector<int> widths;  // --widths W,W,...
  bool sample = false;
  int decimals = -1;  // -1: chosen per value
  std::vector<Value> values;
};

// Splits at commas and drops repeats, keeping the first place: "10,20,10" gives 10 and 20. The
// result is never empty, so an empty ShowOptions::widths means that no list was given.
std::vector<int> parse_widths(const std::string& list) {
  std::vector<int> widths;
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    // The second argument is a length, not an end position. For "8,12" the first piece starts at 0
    // with length 1, and the last one runs to the end of the list.
    const std::string one = list.substr(start, comma == std::string::npos ? std::string::npos
                                                                          : comma - start);
    const int w = parse_int(one, "--widths", 1, kBatchMaxWidth);
    if (std::find(widths.begin(), widths.end(), w) == widths.end()) widths.push_back(w);
    if (comma == std::string::npos) break;
    // After a trailing comma, start equals the length of the list. substr allows that and yields
    // an empty piece, which goes to parse_int like any other.
    start = comma + 1;
  }
  return widths;
}

// Arguments are read in one pass and conflicts are checked at the end, so the options may come in
// any order. The caller sets *help to false beforehand.
ShowOptions read_options(Args& args, bool* help) {
  ShowOptions o;
  std::string value;
  std::string previous;  // the value argument before, for the message of a lone time
  while (!args.done()) {
    if (args.flag("--help") || args.flag("-h")) {
      *help = true;
      // Skips the checks and the defaults below; the caller must look at *help before it uses the
      // options.
      return o;
    }
    if (take_host_option(args, &o.host) || take_text_option(args, &o.text)) continue;
    if (args.value("--format", &value)) {
      const int k = kvhost::format_index(value);
      if (k < 0) throw UsageError("unknown format " + value);
      if (std::find(o.formats.begin(), o.formats.end(), k) == o.formats.end())
        o.formats.push_back(k);
    } else if (args.value("--width", &value)) {
      o.width = parse_int(value, "--width", 1, kBatchMaxWidth);
    } else if (args.value("--widths", &value)) {
      if (value == "all") {
        o.all_widths = true;
      } else {
        o.widths = parse_widths(value);
      }
    } else if (args.flag("--sample")) {
      o.sample = true;
    } else if (args.value("--decimals", &value)) {
      o.decimals = parse_int(value, "--decimals", 0, 1000);
    } else if (args.positional(&value)) {
      // For a date and time typed as two arguments, 2004-06-16 10:30:00, the second call gets
      // "10:30:00" with "2004-06-16" as previous, so the message can refer to both.
      o.values.push_back(parse_value(value, previous));
      previous = value;
    } else {
      args.reject();
    }
  }
  // Catches "all" together with a list, which would otherwise leave two answers to which widths
  // are meant.
  if (o.all_widths && !o.widths.empty()) throw UsageError("--widths given twice");
  if (o.width != 0 && (o.all_widths || !o.widths.empty()))
    throw UsageError("--width and --widths exclude each other");
  // The sample brings its own dates, so exactly one source of values is accepted: --sample or at
  // least one VALUE.
  if (o.sample && !o.values.empty()) throw UsageError("--sample takes no VALUE");
  if (!o.sample && o.values.empty()) throw UsageError("no VALUE given");
  if (o.formats.empty()) {
    for (int k = 0; k < kv::kFormatCount; ++k) o.formats.push_back(k);
  }
  // The session is built from the host options alone, so the encoding chosen among the text
  // options is copied over. Doing it after the loop makes it independent of the argument order.
  o.host.encoding = o.text.encoding;
  return o;
}


// --decimals is taken as given, even outside the format's limits. A fraction's digit count is
// fitted to them: five digits with limits 0 to 3 give 3. Anything else gets the format's default.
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
    // Dates are converted here and date-times bring their own count, so a date shows its midnight:
    // day 2 gives second 172800.
    const int64_t second = v.kind == Value::kDate ? v.day * 86400 : v.second;
    out += " day " + std::to_string(v.day) + ", second " + std::to_string(second);
    if (v.fraction_digits > 0) {
      // Relies on the text containing a "." whenever fraction_digits is positive; substr would
      // throw for npos.
      const size_t dot = v.text.find('.');
      out += v.text.substr(dot);
    }
  }
  if (std::find(o.formats.begin(), o.formats.end(), kv::kHundfdt) != o.formats.end()) {
    // Uses the same function as field_text, so the number announced is the one the field is
    // formatted with.
    const int d = decimals_for(o, v, session.descriptor(kv::kHundfdt));
    out += "; HUNDFDT with " + std::to_string(d) + (d == 1 ? " decimal" : " decimals");
  }
  return out + "\n";
}

// The sample dates: for month m (the twelve month names of the data, in
// order), the first day from the 10th on in 2010 whose weekday index is
// (m - 1) mod 7, so that the twelve dates hold every month and every
// weekday, each with a two-digit day.
constexpr int kMonths = kv::kNameMonthAbbrev + 1 - kv::kNameMonth;
// Taken from the positions of two groups of names, so it follows the data's layout. It also sizes
// kWeekdayLabels: a count below seven would not compile, and one above would leave null labels at
// the end.
constexpr int kWeekdays = kv::kNameWeekdayAbbrev - kv::kNameWeekday;
constexpr int64_t kSampleYear = 2010;
// The search moves at most six days on, so the chosen day lies between 10 and 16: inside every
// month and with two digits.
constexpr int kSampleFirstDay = 10;
// Beside each sample date, its weekday (weekday_index: 0 is Monday), so that
// the data's weekday names can be read against it.
const char* const kWeekdayLabels[kWeekdays] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// January wants index 0, Monday; 2010-01-10 is a Sunday, so one step gives 2010-01-11. February
// wants Tuesday; the 10th is a Wednesday, so six steps give 2010-02-16.
std::vector<Value> sample_values() {
  std::vector<Value> values;
  for (int month = 1; month <= kMonths; ++month) {
    // Starts over after seven months: month 7 gives 6, Sunday, and month 8 gives 0, Monday, again.
    const int weekday = (month - 1) % kWeekdays;
    int64_t day = kvhost::days_from_civil(kSampleYear, month, kSampleFirstDay);
    while (kvhost::weekday_index(day) != weekday) ++day;
    Value v;
    // Marked as a date, so no fraction comes into play and decimals_for falls back to the format's
    // default unless --decimals is given.
    v.kind = Value::kDate;
    v.day = day;
    v.text = iso_date(day);
    values.push_back(v);
  }
  return values;
}

// Prints fields for the chosen formats. It keeps references, so the options, session and converter
// have to outlive it, and one buffer serves all fields in turn.
struct Shower {
  const ShowOptions& options;
  Session& session;
  const TextConverter& converter;
  std::vector<uint8_t> field;

  // "[field]" and the status when it is not 0.
  std::string field_text(int format, int width, const Value& v) {
    // Resizes the buffer to this width and zeroes it, so nothing of the field before can show.
    // Callers pass widths of 1 or more; the cast would make a negative one enormous.
    field.assign(static_cast<size_t>(width), 0);
    const int d = decimals_for(options, v, session.descriptor(format));
    const uint32_t status = session.format(format, width, d, v.for_format(format), field.data());
    // The whole field is converted by its length, and also when the status is not 0, so what the
    // module wrote on failure stays visible.
    std::string out = "[" + converter.convert(field.data(), field.size()) + "]";
    if (status != 0) out += " " + hex_status(status);
    return out;
  }

  // Each line goes out as it is made (stdio buffers it), so that memory
  // stays at one field however many widths a format has.
  void one_line_each(const Value& v) {
    char head[40];
    for (int k : options.formats) {
      // Only --width matters here, because run_show sends --widths to every_width instead.
      const int width = options.width != 0 ? options.width : session.descriptor(k).default_width;
      std::snprintf(head, sizeof head, "  %-8s %4d ", kvhost::format_name(k), width);
      // The test keeps a default width below 1 away from field_text; such a format gets a note in
      // place of its field.
      write_all(stdout, head + (width >= 1 ? field_text(k, width, v) : "(no default width)") +
                            "\n");
    }
  }

  // Calls line(w) for each width of format k that the options ask for,
  // after the format's heading.
  template <typename Line>
  void each_width(int k, Line line) {
    // The heading gives the descriptor's limits even if the options pick other widths, and widths
    // asked for are passed on without being fitted to those limits.
    const kv::FormatDescriptor& d = session.descriptor(k);
    char head[80];
    std::snprintf(head, sizeof head, "%s, widths %d to %d:\n", kvhost::format_name(k),
                  d.min_width, d.max_width);
    write_all(stdout, head);
    // Taken for the sample only: with plain values --width leads to one_line_each, and it cannot
    // be combined with --widths.
    if (options.width != 0) {
      line(options.width);
    } else if (!options.widths.empty()) {
      for (int w : options.widths) line(w);
    } else {
      // Starts at 1 if the smallest width is 0, since an empty field has nothing to show. This is
      // the path for "all" and for a sample without any width option.
      for (int w = std::max<int>(1, d.min_width); w <= d.max_width; ++w) line(w);
    }
  }

  void every_width(const Value& v) {
    char head[16];
    for (int k : options.formats) {
      // The lambda captures by reference, which is fine because each_width calls it before
      // returning and does not keep it.
      each_width(k, [&](int w) {
        std::snprintf(head, sizeof head, "%4d ", w);
        write_all(stdout, head + field_text(k, w, v) + "\n");
      });
    }
  }

  // Widths are the outer loop and dates the inner one, so all dates at one width stand together
  // and can be compared. The label index is 0 to 6, Monday first.
  void sample(const std::vector<Value>& dates) {
    char head[16];
    for (int k : options.formats) {
      each_width(k, [&](int w) {
        std::snprintf(head, sizeof head, "%4d ", w);
        for (const Value& v : dates)
          write_all(stdout, head + v.text + " " + kWeekdayLabels[kvhost::weekday_index(v.day)] + " " +
                                field_text(k, w, v) + "\n");
      });
    }
  }
};

// dates must not be empty, because front() is used. One figure for the decimals is enough: all
// sample values are plain dates, so they get the same number.
std::string sample_heading(const ShowOptions& o, const std::vector<Value>& dates,
                           Session& session) {
  std::string out = "sample:";
  for (const Value& v : dates) out += " " + v.text;
  if (std::find(o.formats.begin(), o.formats.end(), kv::kHundfdt) != o.formats.end()) {
    const int d = decimals_for(o, dates.front(), session.descriptor(kv::kHundfdt));
    out += "; HUNDFDT with " + std::to_string(d) + (d == 1 ? " decimal" : " decimals");
  }
  return out + "\n";
}

}  // namespace

// Help is handled before the module is touched. Errors are left to the caller as exceptions.
int run_show(int argc, char** argv) {
  Args args(argc, argv, 2);
  bool help = false;
  ShowOptions options = read_options(args, &help);
  if (help) {
    write_all(stdout, std::string(kHelp) + kTextOptionsHelp + kHostOptionsHelp);
    finish_output(stdout);
    return 0;
  }
  Session session(options.host);
  // The load runs while the converter's arguments are evaluated. It therefore needs the finished
  // session above, and it is complete before the first descriptor is used below.
  const TextConverter converter(options.text, load_language_data(session, options.host));
  Shower shower{options, session, converter, {}};
  // Returns on its own, because o.values is empty with --sample and the loop below would print
  // nothing.
  if (options.sample) {
    const std::vector<Value> dates = sample_values();
    write_all(stdout, sample_heading(options, dates, session));
    shower.sample(dates);
    finish_output(stdout);
    return 0;
  }
  // True for "all" and for a list, but not for --width, which keeps the layout of one line per
  // format.
  const bool widths = options.all_widths || !options.widths.empty();
  for (size_t i = 0; i < options.values.size(); ++i) {
    const Value& v = options.values[i];
    // Separates the values by a blank line, with none ahead of the first.
    if (i > 0) write_all(stdout, "\n");
    write_all(stdout, heading(options, v, session));
    if (widths) {
      shower.every_width(v);
    } else {
      shower.one_line_each(v);
    }
  }
  finish_output(stdout);
  return 0;
}

}  // namespace kvcli
