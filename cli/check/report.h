// kestrvol check's report on messages already read, without the command
// line: what the command prints, as text, so that a caller in the same
// process (the fuzz target of check) gets the very report the tool gives.
#ifndef KESTRVOL_CLI_CHECK_REPORT_H
#define KESTRVOL_CLI_CHECK_REPORT_H

#include <set>
#include <string>
#include <vector>

#include "cli/check/root_causes.h"
#include "cli/common/codepage.h"
#include "cli/common/conversion.h"
#include "cli/common/session.h"
#include "host/messages.h"

namespace kvcli {
namespace check {

// The findings of `languages` of the messages `all` of `file`, their root
// causes first (`causes`: those found as the file was read), then the
// summary line, into *out; answers the status: 0 clean, 1 findings.
int report(const std::string& file, const kvhost::MessageTable& all, const std::set<int>& languages,
           std::vector<RootCause> causes, bool byte_order_mark, const CodePage& code_page,
           Session& session, const TextConverter& converter, std::string* out);

// check --suggest's rows for `languages`, into *out; answers 1 when a
// language lacks messages or a width the module fixes cuts a name, else 0.
int suggestions(const std::string& file, const kvhost::MessageTable& all,
                const std::set<int>& languages, Session& session, const TextConverter& converter,
                std::string* out);

}  // namespace check
}  // namespace kvcli

#endif
