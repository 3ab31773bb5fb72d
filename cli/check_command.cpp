// kestrvol check: a linter for language data. This file is the command line
// and the driver; each kind of finding is the job of a file of cli/check/
// (cli/check/language.h lists them, cli/check/root_causes.h the causes).
//
// Each language of the file is loaded through the module (its seventeen
// messages handed to the host as language 0, in a task environment of its
// own) and the WorkArea shows what the module made of them. The messages are
// also read a second time here, the way the loader reads them but without
// its limits, which shows what the module cannot: numbers cut by a stray
// byte or wrapped in 16 bits, a name text too long for the 500 bytes, names
// that shift, names over 255 bytes.
//
// Cut texts: what a width gives is asked of the module's own code (the
// layout library kvtoolsteps: the routines' compose steps, layout choices and
// date-and-time sizing), run on every month and weekday of a date with a
// two-digit day from 2010 on, which reaches the longest text of every
// layout. A width cuts when the composed text is longer than the field, or
// than the local text a word date keeps. The date and time is checked at its
// default decimals, with its time part: a date area that cuts the date part,
// a width that writes less of the time than the width below it, and widths
// that drop default decimals.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "contract/formats.h"
#include "catalogue/loader.h"
#include "cli/check/help.h"
#include "cli/check/language.h"
#include "cli/check/report.h"
#include "cli/check/root_causes.h"
#include "cli/check/suggestions.h"
#include "cli/commands.h"
#include "cli/common/args.h"
#include "cli/common/conversion.h"
#include "cli/common/output.h"
#include "cli/common/session.h"

namespace kvcli {

using check::RootCause;
using kv::kFirstMessage;

int run_check(int argc, char** argv) {
  Args args(argc, argv, 2);
  HostOptions host_options;
  TextOptions text_options;
  std::string file;
  bool suggest = false;
  while (!args.done()) {
    if (args.flag("--help") || args.flag("-h")) {
      write_all(stdout, check::help());
      finish_output(stdout);
      return 0;
    }
    if (args.flag("--suggest")) {
      suggest = true;
      continue;
    }
    if (take_host_option(args, &host_options) || take_text_option(args, &text_options)) continue;
    std::string value;
    if (args.positional(&value)) {
      if (!file.empty()) throw UsageError("more than one FILE given");
      file = value;
      continue;
    }
    args.reject();
  }
  if (file.empty()) throw UsageError("no FILE given");
  if (!host_options.messages.empty()) throw UsageError("check takes the file as FILE, not --messages");
  if (suggest && host_options.double_byte)
    throw UsageError("--suggest computes the rows of single-byte text: drop --double-byte");

  std::vector<RootCause> causes;
  bool byte_order_mark = false;
  host_options.encoding = text_options.encoding;
  // Read as UTF-8 and converted, the file has no mark or multi-byte text
  // left to report; read as it stands, a mark is a finding of its own.
  const CodePage* code_page = nullptr;
  const kvhost::MessageTable all =
      host_options.input_encoding.empty()
          ? check::read_checked_file(file, host_options, &causes, &byte_order_mark, &code_page)
          : read_messages(file, host_options, &code_page);
  // A host whose highest language is below 0 still has the module load
  // language 0, its fallback: that one is checked then.
  const int highest = std::max(host_options.highest_language, int{kv::kFallbackLanguage});
  std::set<int> languages;
  for (const auto& message : all) {
    if (message.first < kFirstMessage) continue;
    const int language = kv::message_language(message.first);
    if (language <= highest) languages.insert(language);
  }
  if (languages.empty()) {
    throw FileError(file + ": no language data (no message numbered " +
                    std::to_string(kv::message_number(0, 0)) + " + " +
                    std::to_string(kv::kMessagesPerLanguage) + " L to " +
                    std::to_string(kv::message_number(0, kv::kMessagesPerLanguage - 1)) + " + " +
                    std::to_string(kv::kMessagesPerLanguage) + " L for a language L from 0 to " +
                    std::to_string(highest) + ")");
  }

  if (suggest && code_page->double_byte())
    throw UsageError(std::string("--suggest computes the rows of single-byte text, and ") + code_page->name() +
                     " is double-byte");
  const TextConverter converter(text_options, *code_page);
  // Each language is handed to the module as language 0.
  HostOptions as_language_0 = host_options;
  as_language_0.highest_language = 0;
  Session session(as_language_0);
  use_code_page(session, *code_page, as_language_0);
  if (suggest) return check::print_suggestions(file, all, languages, session, converter);

  std::string out;
  const int status = check::report(file, all, languages, std::move(causes), byte_order_mark,
                                   *code_page, session, converter, &out);
  write_all(stdout, out);
  finish_output(stdout);
  return status;
}

}  // namespace kvcli
