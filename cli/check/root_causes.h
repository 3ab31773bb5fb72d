// Root causes of kestrvol check: a finding that others follow from. Each
// comes with the repair that removes it; the findings that the repaired
// data no longer give are folded into it ("and N findings that follow from
// it"). Adding a cause means a function here and its call in the driver
// (cli/check_command.cpp).
#ifndef KESTRVOL_CLI_CHECK_ROOT_CAUSES_H
#define KESTRVOL_CLI_CHECK_ROOT_CAUSES_H

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/common/codepage.h"
#include "cli/common/conversion.h"
#include "cli/common/session.h"
#include "host/messages.h"

namespace kvcli {
namespace check {

struct RootCause {
  int language;  // -1: the whole file
  std::string text;
  std::function<kvhost::MessageTable(const kvhost::MessageTable&)> repair;  // empty: none
  int follows = 0;
};

// The file as the host reads it; a file that begins with a UTF-8 byte-order
// mark, which the host's reader refuses, is read without it and the mark
// is a finding.
// The code page is settled as read_messages settles it, and given in
// *code_page.
kvhost::MessageTable read_checked_file(const std::string& file, const HostOptions& options,
                                       std::vector<RootCause>* causes, bool* byte_order_mark,
                                       const CodePage** code_page);

// The shell command that repairs a file: without its byte-order mark
// (tail -c +4), and, for text in UTF-8, converted to the code page (iconv);
// "" when the text needs converting and iconv has no converter for the
// code page. NEW is the file it writes.
std::string conversion_command(const std::string& file, const CodePage& code_page, bool byte_order_mark,
                               bool utf8_text);

// Language data typed in UTF-8: every message of the languages is UTF-8 and
// some hold multi-byte sequences. The module takes each byte for a
// character.
void utf8_cause(const std::string& file, const kvhost::MessageTable& all, const CodePage& code_page,
                bool byte_order_mark, std::vector<RootCause>* out);

// A name message that begins or ends with a blank: the blank separates an
// empty name, and every later name moves one entry on.
void blank_edge_causes(const std::string& file, int language, const kvhost::MessageTable& all,
                       std::vector<RootCause>* out);

// Row numbers over 32767: the loader reads them in 16 bits, wrapping. The
// repair reads them as the largest number the module holds.
void wrapped_number_causes(const std::string& file, int language, const kvhost::MessageTable& all,
                           std::vector<RootCause>* out);

// coverage.cpp: no message of language 0, which the module reads for a
// host below language 13 and when language 13 is incomplete.
void missing_fallback_cause(const std::string& file, const kvhost::MessageTable& all,
                            std::vector<RootCause>* out);

// The findings of the given languages of a table (check_language on each).
using Lint = std::function<std::map<int, std::vector<std::string>>(const kvhost::MessageTable&,
                                                                   const std::set<int>&)>;

// Each finding the repair of a cause removes follows from that cause (the
// first such cause, in order): counted in the cause's `follows`, and marked
// in the answer, which holds a flag for every finding of `findings`.
std::map<int, std::vector<bool>> fold_into_causes(const kvhost::MessageTable& all,
                                                  const std::set<int>& languages,
                                                  std::map<int, std::vector<std::string>>& findings,
                                                  const Lint& lint, std::vector<RootCause>* causes);

}  // namespace check
}  // namespace kvcli

#endif
